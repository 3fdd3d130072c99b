#pragma once
// Which protocol a row's device speaks, and the ONVIF side of every row operation. A feature
// asks onvifRowOf(): nullptr means our own protocol and the feature's own SDK work, anything
// else goes through the calls below, so maintenance, network and upgrade share one ONVIF path
// without including one another. Every call blocks for up to its time-outs; call them from a
// worker thread. Results are our result codes (> 0 success, else a code of DeviceSdk.h or
// OnvifErrors.h); onvifResultText (devices/session/LoginMessages.h) says what went wrong.
#include "base/Ipv4Address.h"
#include "devices/DeviceTable.h"
#include "devices/OnvifRow.h"
#include "devices/onvif/OnvifTypes.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

// The ONVIF device of row, nullptr for a device of our own protocol.
std::shared_ptr<OnvifRow> onvifRowOf(DeviceTable &rows, int row);

// Logs row's ONVIF device in with user and password and stores the filled record back (MAC,
// address, version, serial number, model): the row is then tickable. The cells are the
// caller's (user-interface thread): onvifRowCells(device.state(), row).
int loginOnvifRow(DeviceTable &rows, int row, OnvifRow &device, const QString &user, const QString &password);
// Stores the ONVIF device's record (its address after a move, the version after an upgrade)
// back into row, keeping the row's credentials.
void storeOnvifRecord(DeviceTable &rows, int row, const OnvifRow &device);
// Logs in unless logged in; the result code.
int ensureOnvifLogin(OnvifRow &device, const QString &user, const QString &password);

// SystemReboot; the session ends with it.
int rebootOnvifDevice(OnvifRow &device);
// SetSystemFactoryDefault, Soft or Hard as the installer chose; the session ends with it.
int resetOnvifDevice(OnvifRow &device, OnvifFactoryDefault mode);
// A new static address, mask and gateway (batch addresses, address plans, the network panel):
// the gateway first, then the interface; the session follows the device to its new address
// unless the device needs a restart for it (*restartNeeded).
int writeOnvifAddress(OnvifRow &device, Ipv4Word address, Ipv4Word mask, Ipv4Word gateway, bool *restartNeeded);
// The device clock set to utc (this PC's clock: "Set time from this PC").
int setOnvifTime(OnvifRow &device, const QDateTime &utc = QDateTime::currentDateTimeUtc());
// The whole firmware upgrade from a program file (StartFirmwareUpgrade, the upload, the wait
// for the device to come back); *newVersion is the firmware version it then reports. step hears
// each stage as it begins.
int upgradeOnvifDevice(OnvifRow &device, const QString &programPath, QString *newVersion,
                       const std::function<void(const QString &stage)> &step = {});

// What the advanced settings offer for a device: ONVIF has DNS, NTP and the host name, and
// lacks the mobile-phone port, DDNS and WiFi (the dialog greys those, with onvifLacksText() as
// their tool tip); our protocol has no NTP or host name setting.
struct OfferedSettings {
    bool dns = true;
    bool ntp = false;
    bool hostname = false;
    bool mobilePort = true;
    bool ddns = true;
    bool wifi = true;
    bool setTime = false;   // "Set time from this PC"
};
OfferedSettings offeredSettings(bool onvif);
QString onvifLacksText();
