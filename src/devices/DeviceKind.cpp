/*
 * Implements the ONVIF side of the row operations on an OnvifRow. The session-based calls (reboot,
 * reset, address, time, upgrade) all go through onSession, which returns ONVIF_NOT_LOGGED_IN when
 * the device has no session and refreshes the device after the call. loginOnvifRow and
 * storeOnvifRecord copy the device's record into the table row, keeping the row's nIndex and its
 * credentials. Reboot and reset log the device out once they succeed.
 */
#include "devices/DeviceKind.h"

#include "base/Ipv4Address.h"
#include "devices/sdk/DeviceSdk.h"

namespace {

// Runs call on the device's session and takes what may have moved (address, version) back.
int onSession(OnvifRow &device, const std::function<int(OnvifSession &)> &call)
{
    const std::shared_ptr<OnvifSession> session = device.session();
    if (!session)
        return ONVIF_NOT_LOGGED_IN;
    const int result = call(*session);
    // refresh runs after failed calls too, so the device's state is taken back whatever the call
    // returned.
    device.refresh();
    return result;
}

}   // namespace

std::shared_ptr<OnvifRow> onvifRowOf(DeviceTable &rows, int row)
{
    return rows.records().onvif(row);
}

int loginOnvifRow(DeviceTable &rows, int row, OnvifRow &device, const QString &user, const QString &password)
{
    const int result = device.login(user, password);
    DEV_INFO record{};
    // When the row holds no record, the login result is returned and nothing is stored.
    if (!rows.copyRowRecord(row, &record))
        return result;
    // Only a successful login (> 0) replaces the row's record with the device's filled one. nIndex
    // is kept from the row so that storeRecord writes to the same row. On failure the old record
    // stays, but the user name below is still stored.
    if (result > 0) {
        DEV_INFO filled = device.record();
        filled.nIndex = record.nIndex;
        record = filled;
    }
    copyField(record.szUserName, user.toLocal8Bit());
    rows.storeRecord(record);
    return result;
}

void storeOnvifRecord(DeviceTable &rows, int row, const OnvifRow &device)
{
    DEV_INFO record = device.record();
    // Under the list lock, the device's record takes the live row's nIndex, user name and
    // password, so the row keeps its place and credentials while every other field comes from the
    // device.
    rows.records().modifyRow(row, [&record](DEV_INFO &live) {
        record.nIndex = live.nIndex;
        std::copy(std::begin(live.szUserName), std::end(live.szUserName), std::begin(record.szUserName));
        std::copy(std::begin(live.szPassword), std::end(live.szPassword), std::begin(record.szPassword));
        live = record;
    });
}

int ensureOnvifLogin(OnvifRow &device, const QString &user, const QString &password)
{
    // A device that is already logged in answers 1, a success code, without logging in again.
    return device.loggedIn() ? 1 : device.login(user, password);
}

int rebootOnvifDevice(OnvifRow &device)
{
    const int result = onSession(device, [](OnvifSession &session) { return session.systemReboot(); });
    // Logout only follows a successful reboot; after a failure the session is left as it was.
    if (result > 0)
        device.logout();
    return result;
}

int resetOnvifDevice(OnvifRow &device, OnvifFactoryDefault mode)
{
    const int result = onSession(device, [mode](OnvifSession &session) {
        return session.setSystemFactoryDefault(mode);
    });
    if (result > 0)
        device.logout();
    return result;
}

int writeOnvifAddress(OnvifRow &device, Ipv4Word address, Ipv4Word mask, Ipv4Word gateway, bool *restartNeeded)
{
    *restartNeeded = false;
    // The current settings are rebuilt from the device's state, with the mask derived from the
    // prefix length, and are passed beside the wanted ones. The wanted settings differ only in
    // DHCP being off and the three new addresses.
    const OnvifRowState state = device.state();
    OnvifNetworkSettings current;
    current.interfaceToken = state.networkInterface.token;
    current.dhcp = state.networkInterface.dhcp;
    current.address = state.networkInterface.address;
    current.mask = maskOfPrefix(state.networkInterface.prefixLength);
    current.gateway = state.gateway;
    OnvifNetworkSettings wanted = current;
    wanted.dhcp = false;
    wanted.address = ipv4Text(address);
    wanted.mask = ipv4Text(mask);
    wanted.gateway = ipv4Text(gateway);
    const int result = onSession(device, [&](OnvifSession &session) {
        return session.writeNetworkSettings(wanted, current, restartNeeded);
    });
    // The new gateway is recorded on the device only when the write succeeded.
    if (result > 0)
        device.setGateway(wanted.gateway);
    return result;
}

int setOnvifTime(OnvifRow &device, const QDateTime &utc)
{
    return onSession(device, [&utc](OnvifSession &session) { return session.setSystemDateAndTime(utc); });
}

int upgradeOnvifDevice(OnvifRow &device, const QString &programPath, QString *newVersion,
                       const std::function<void(const QString &stage)> &step)
{
    return onSession(device, [&](OnvifSession &session) {
        return session.upgradeFirmware(programPath, newVersion, step);
    });
}

OfferedSettings offeredSettings(bool onvif)
{
    OfferedSettings offered;
    // A device that is not ONVIF keeps the struct's defaults. ONVIF turns on NTP, host name and
    // set-time and turns off mobile port, DDNS and WiFi, while DNS stays on for both.
    if (onvif) {
        offered.ntp = offered.hostname = offered.setTime = true;
        offered.mobilePort = offered.ddns = offered.wifi = false;
    }
    return offered;
}

QString onvifLacksText()
{
    return QCoreApplication::translate("DeviceKind", "ONVIF devices have no such setting");
}
