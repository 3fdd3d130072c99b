#pragma once
// One ONVIF device, logged in: typed calls that return our result codes (> 0 success, else a
// code of DeviceSdk.h or OnvifErrors.h, with lastError() telling the device's reason).
//
//     OnvifAddress address;
//     parseOnvifUrl("onvif://192.168.1.20", &address, &problem);
//     OnvifSession device(address);
//     if (device.login("admin", password) <= 0) ... device.lastError() ...
//     if (device.plainHttp() && firstPlainHttpWarning(device.deviceKey())) ... warn once ...
//     OnvifServerList dns;
//     device.getDns(&dns);
//
// The log-in asks the time first (no credentials: the device's clock offset dates every
// UsernameToken), then the services (an https device service is preferred over http), then
// checks the password with GetDeviceInformation and reads the network interface for the MAC.
// Over https the device's key is checked before any credential leaves: against the key pinned
// for the MAC the caller expects (setExpectedMac, from a search) or for the device last logged in
// to at this address; a first contact pins it (KnownDevices) once the MAC is known.
//
// Every request carries a WS-Security UsernameToken with PasswordDigest, a fresh nonce and the
// device's time; a device that answers 401 with a Digest challenge gets HTTP Digest instead
// (never both, never Basic). Calls may come from any thread; they take turns.
#include "devices/onvif/OnvifErrors.h"
#include "devices/onvif/OnvifHttp.h"
#include "devices/onvif/OnvifTypes.h"
#include "devices/onvif/OnvifUrl.h"
#include "devices/onvif/SoapAnswer.h"

#include <QUrl>
#include <QXmlStreamWriter>

#include <atomic>
#include <functional>
#include <mutex>

struct OnvifTimeouts {
    int connectMs = 4000;
    int exchangeMs = 10000;         // one SOAP exchange, whole
    int snapshotMs = 5000;          // the snapshot fetch, whole
    int uploadSilenceMs = 30000;    // the upload: the longest time without progress
    int comebackExtraMs = 120000;   // after an upgrade: how long past ExpectedDownTime to wait
    int pollMs = 1000;              // between tries while waiting for a device to come back
};

constexpr qint64 kMaxSnapshotBytes = 4 * 1024 * 1024;
constexpr qint64 kMaxFirmwareBytes = 256 * 1024 * 1024;

class OnvifSession {
public:
    explicit OnvifSession(const OnvifAddress &address);
    ~OnvifSession();
    OnvifSession(const OnvifSession &) = delete;
    OnvifSession &operator=(const OnvifSession &) = delete;

    void setTimeouts(const OnvifTimeouts &timeouts) { m_timeouts = timeouts; }
    // The MAC a search found for this device ("" when unknown): its pinned key is then checked
    // before any credential is sent over https.
    void setExpectedMac(const QString &mac) { m_expectedMac = mac; }
    // When set and raised, a running exchange ends within about a second (ONVIF_CANCELLED).
    void setCancel(const std::atomic<bool> *cancel) { m_cancel = cancel; }

    int login(const QString &user, const QString &password);
    bool loggedIn() const { return m_loggedIn; }
    void logout();

    OnvifError lastError() const;
    // The device service in use (https when the device offers it).
    OnvifAddress deviceService() const;
    // The device is reached over plain HTTP (see plainHttpWarningText).
    bool plainHttp() const;
    // Who the device is for messages and the once-per-device warning: its MAC once known,
    // else its address.
    QString deviceKey() const;
    QString mac() const;
    // The https key the device showed, "" over plain HTTP.
    QString peerKey() const;
    // The pinned key a refused device did not show (SDK_LOGIN_KEY_CHANGED), for messages.
    QString refusedPinnedKey() const;
    // Device time minus this PC's, from GetSystemDateAndTime (milliseconds).
    qint64 clockOffsetMs() const;
    OnvifDeviceInformation information() const;
    // The interface the log-in read the MAC from (token, address, prefix, DHCP).
    OnvifNetworkInterface networkInterface() const;

    // Device management.
    int getSystemDateAndTime(OnvifDateTime *out);
    int setSystemDateAndTime(const QDateTime &utc);   // Manual, in UTC
    int getDeviceInformation(OnvifDeviceInformation *out);
    int getServices(std::vector<OnvifService> *out);
    int getCapabilities(std::vector<OnvifService> *out);   // the XAddrs it names
    int getScopes(QStringList *out);
    int getNetworkInterfaces(std::vector<OnvifNetworkInterface> *out);
    int setNetworkInterface(const QString &token, const OnvifIpv4Setting &setting, bool *rebootNeeded);
    int getNetworkDefaultGateway(QStringList *out);
    int setNetworkDefaultGateway(const QStringList &gateways);
    int getDns(OnvifServerList *out);
    int setDns(const OnvifServerList &dns);
    int getNtp(OnvifServerList *out);
    int setNtp(const OnvifServerList &ntp);
    int getHostname(OnvifHostname *out);
    int setHostname(const QString &name);
    int getNetworkProtocols(std::vector<OnvifProtocol> *out);
    int setNetworkProtocols(const std::vector<OnvifProtocol> &protocols);
    int systemReboot(QString *message = nullptr);
    int setSystemFactoryDefault(OnvifFactoryDefault mode);
    int getUsers(std::vector<OnvifUser> *out);
    // SetUser for an existing user: a new password, the user's level kept.
    int setUserPassword(const QString &user, const QString &password);
    int startFirmwareUpgrade(OnvifUploadTarget *out);

    // The whole firmware upgrade: StartFirmwareUpgrade, UploadDelay, the HTTP POST of the file
    // to the UploadUri, ExpectedDownTime, then waiting until the device answers again and
    // reading its firmware version. step (may be empty) hears each stage as it begins.
    int upgradeFirmware(const QString &path, QString *newVersion,
                        const std::function<void(const QString &stage)> &step = {});

    // Media.
    int getProfiles(std::vector<OnvifProfile> *out);
    int getStreamUri(const QString &profileToken, QString *uri);
    int getSnapshotUri(const QString &profileToken, QString *uri);
    // Fetches a snapshot URI with the session's credentials (HTTP Digest), at most
    // kMaxSnapshotBytes of image/jpeg within the snapshot time-out.
    int fetchSnapshot(const QString &uri, QByteArray *jpeg);
    // The RTSP address of every profile (at most kMaxOnvifListItems).
    int getStreams(std::vector<OnvifStream> *out);

    // The network panel's fields in one read, and a write of what differs from current
    // (protocol ports, gateway, DNS, host name, then the interface: a new address last, after
    // which the session follows the device there).
    int readNetworkSettings(OnvifNetworkSettings *out);
    int writeNetworkSettings(const OnvifNetworkSettings &wanted, const OnvifNetworkSettings &current,
                             bool *rebootNeeded);

    // One SOAP exchange with a service (the device's unless serviceUrl is given). Public for the
    // calls above and for tests of odd requests.
    int call(const QString &action, const std::function<void(QXmlStreamWriter &)> &writeBody,
             SoapNode *answer, bool authenticated = true, const QString &serviceUrl = QString());

private:
    int fail(int code, const QString &reason);
    int succeed();
    int discoverServices();
    int checkPeerKey();
    int exchangeUnlocked(const QString &url, const QString &action, bool authenticated, SoapNode *answer,
                         const std::function<void(QXmlStreamWriter &)> &writeBody);
    OnvifHttpRequest baseRequest(const QString &url) const;
    // A snapshot or upload address the device named, sent to the device's own host whatever host
    // it names (the credentials go nowhere else); false unless it is http(s) without user
    // information.
    bool deviceTransferUrl(const QString &text, QUrl *out) const;
    // A transfer to such an address with the session's credentials (HTTP Digest).
    OnvifHttpRequest transferRequest(const QUrl &url, OnvifHttpRequest::Kind kind) const;
    // 1 when a transfer ended with an HTTP answer (any status); else the failure, named by what.
    int transferOutcome(const OnvifHttpAnswer &answer, const QString &what);
    QString mediaUrl() const;
    bool waitMs(int ms) const;
    int awaitComeback(int downTimeMs, QString *newVersion);

    mutable std::recursive_mutex m_mutex;
    OnvifHttp m_http;
    OnvifAddress m_given;     // where the caller said the device is
    OnvifAddress m_service;   // the device service in use
    QString m_mediaXaddr;
    OnvifTimeouts m_timeouts;
    QString m_expectedMac;
    const std::atomic<bool> *m_cancel = nullptr;
    QString m_user, m_password;
    bool m_httpDigest = false;   // the device asked for HTTP Digest
    bool m_loggedIn = false;
    qint64 m_offsetMs = 0;
    QString m_mac;
    OnvifNetworkInterface m_interface;
    QString m_peerKey;
    QString m_refusedPinned;
    OnvifDeviceInformation m_information;
    OnvifError m_error;
};
