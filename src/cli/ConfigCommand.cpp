// quillmark-cli config: reads or changes a device's DNS, mobile-phone port, DDNS and WiFi
// settings through the same core work as the advanced settings dialog (AdvancedSettings):
// abilities first, only changed records written, in the dialog's order.
#include "base/LocalText.h"
#include "cli/CliCommand.h"
#include "cli/ConfigArguments.h"
#include "cli/DeviceAccess.h"
#include "cli/OnvifAccess.h"
#include "cli/OnvifConfig.h"
#include "devices/session/LoginLogout.h"
#include "network/settings/AdvancedRecords.h"
#include "network/settings/AdvancedSettings.h"
#include "network/settings/WifiSettings.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// Exit codes: 0 done, 1 the device failed or lacks the setting, 2 a refused argument or value
// (nothing written).
constexpr int kDone = 0;
constexpr int kDeviceFailed = 1;
// Equal to kUsageError, so a value refused against the device's current state exits with the same
// code as a malformed argument.
constexpr int kRefused = kUsageError;

// Looks each message up under the "CAdvanceDlg" translation context, so load and save failures
// read the same as in that dialog's translations.
QString advanceText(const char *source)
{
    return QCoreApplication::translate("CAdvanceDlg", source);
}

// An empty value is printed as empty even when hidden, so an unset DDNS password shows "password="
// rather than "********", which would suggest that one is stored.
QString secret(const QByteArray &value, bool show)
{
    if (show || value.isEmpty())
        return fromLocalText(value);
    return QStringLiteral("********");
}

// A device's text on a plain output line: escaped as search escapes it, so that control
// characters and escape sequences neither reach the terminal nor forge lines.
QString plainText(const QString &text)
{
    return escapedDeviceText(text);
}

// Decodes the bytes with fromLocalText first, then escapes them as the QString overload does.
QString plainText(const QByteArray &bytes)
{
    return escapedDeviceText(fromLocalText(bytes));
}

// A template over the array size, so a fixed-size char field of a device record binds here as an
// exact match rather than converting to QByteArray.
template <size_t N>
QString plainText(const char (&field)[N])
{
    return deviceText(field);
}

// Maps the setting to the ability flag the device reports. Listing access points needs the same
// wifi ability as the WiFi settings. The final false is reached only for a value outside the enum.
bool supported(const ConfigRequest &request, const DeviceAbilities &abilities)
{
    switch (request.name) {
    case ConfigName::Dns: return abilities.dns;
    case ConfigName::MobilePort: return abilities.mobilePort;
    case ConfigName::Ddns: return abilities.ddns;
    case ConfigName::Wifi:
    case ConfigName::AccessPoints: return abilities.wifi;
    }
    return false;
}

// Chooses which parts load() reads. Wifi and AccessPoints give 0 because runOnDevice reads their
// data separately, through loadWifi or readWifiScan.
int partsOf(ConfigName name)
{
    switch (name) {
    case ConfigName::Dns: return PART_DNS;
    case ConfigName::MobilePort: return PART_MOBILE_PORT;
    case ConfigName::Ddns: return PART_DDNS;
    default: return 0;
    }
}

// Each DDNS type the device offers: "[TYPE]" and its entry's name=value lines.
void reportDdns(const AdvancedSettings &settings, bool showSecrets)
{
    const QString kDdns = QStringLiteral("ddns");
    // Starts the field as an empty array. Each offered type is then passed to reportItem under the
    // same name.
    reportField(kDdns, QJsonArray());
    for (const QByteArray &type : ddnsTypeNames(settings.ddnsTypes)) {
        QJsonObject item{{QStringLiteral("type"), fromLocalText(type)}, {QStringLiteral("entry"), false}};
        QString plain = QStringLiteral("[%1]\n").arg(plainText(type));
        // A negative index means the device offers the type but has no stored entry. The item
        // keeps "entry": false and the plain text is only the "[TYPE]" header.
        const int entry = findDdnsEntry(settings.ddns, type);
        if (entry >= 0) {
            const DdnsEntryValues v = ddnsEntryValues(settings.ddns.Entries[entry]);
            item.insert(QStringLiteral("entry"), true);
            item.insert(QStringLiteral("enable"), v.enabled);
            item.insert(QStringLiteral("online"), v.online);
            item.insert(QStringLiteral("domain"), fromLocalText(v.domain));
            item.insert(QStringLiteral("user"), fromLocalText(v.userName));
            item.insert(QStringLiteral("password"), secret(v.password, showSecrets));
            item.insert(QStringLiteral("server"), fromLocalText(v.serverName));
            item.insert(QStringLiteral("port"), v.serverPort);
            // enable and online print as 0 or 1. The password is masked by secret before escaping,
            // so the mask itself is what gets escaped.
            plain += QStringLiteral("enable=%1\nonline=%2\ndomain=%3\nuser=%4\npassword=%5\nserver=%6\nport=%7\n")
                         .arg(int(v.enabled))
                         .arg(int(v.online))
                         .arg(plainText(v.domain), plainText(v.userName),
                              plainText(secret(v.password, showSecrets)), plainText(v.serverName))
                         .arg(v.serverPort);
        }
        reportItem(kDdns, item, plain);
    }
}

void reportWifi(AdvancedSettings &settings, bool showSecrets)
{
    const CONFIG_WIFI &w = settings.wifi;
    // Only WIFI_KEY_HEX reads as "hex"; any other key-type value prints "ascii".
    const QString keyType = QLatin1String(w.nKeyType == WIFI_KEY_HEX ? "hex" : "ascii");
    const QString key = secret(fieldText(w.szKey), showSecrets);
    // dhcp starts as JSON null, so the JSON always carries the key. The plain "dhcp=" line is
    // added only when the firmware has the switch.
    QJsonObject values{{QStringLiteral("enable"), w.bEnable != 0},
                       {QStringLiteral("ssid"), fromLocalText(w.szSSID)},
                       {QStringLiteral("encryption"), fromLocalText(w.szEncrypType)},
                       {QStringLiteral("auth"), fromLocalText(w.szAuth)},
                       {QStringLiteral("keytype"), keyType},
                       {QStringLiteral("key"), key},
                       {QStringLiteral("address"), ipv4Text(w.HostIP)},
                       {QStringLiteral("mask"), ipv4Text(w.Submask)},
                       {QStringLiteral("gateway"), ipv4Text(w.Gateway)},
                       {QStringLiteral("dhcp"), QJsonValue::Null}};
    QString plain = QStringLiteral("enable=%1\nssid=%2\nencryption=%3\nauth=%4\nkeytype=%5\nkey=%6\n"
                                   "address=%7\nmask=%8\ngateway=%9\n")
                        .arg(int(w.bEnable != 0))
                        .arg(plainText(w.szSSID), plainText(w.szEncrypType), plainText(w.szAuth),
                             keyType, plainText(key), ipv4Text(w.HostIP), ipv4Text(w.Submask), ipv4Text(w.Gateway));
    if (settings.hasDhcpSwitch()) {
        const bool dhcp = wirelessDhcpSwitch(settings.dhcp) != 0;
        values.insert(QStringLiteral("dhcp"), dhcp);
        plain += QStringLiteral("dhcp=%1\n").arg(int(dhcp));
    }
    reportField(QStringLiteral("wifi"), values, plain);
}

// readWifiScan results below 1 are failures. Their text comes from wifiScanErrorSource, translated
// under "SysNetWifiDlg", and the exit code is 1.
int reportAccessPoints(int loginId)
{
    CONFIG_WIFI_SCAN scan{};
    const int result = readWifiScan(loginId, &scan);
    if (result < 1) {
        cliErr(QCoreApplication::translate("SysNetWifiDlg", wifiScanErrorSource(result)) + QLatin1Char('\n'));
        return kDeviceFailed;
    }
    const QString kAccessPoints = QStringLiteral("accessPoints");
    reportField(kAccessPoints, QJsonArray());
    // Bounded by wifiScanCount(scan), not by the size of the AccessPoints array.
    for (int i = 0; i < wifiScanCount(scan); ++i) {
        const CONFIG_WIFI_AP &ap = scan.AccessPoints[i];
        // The translated signal word goes to both outputs. Only the JSON also carries the raw
        // nSignal as "level".
        const QString signal = QCoreApplication::translate("SysNetWifiDlg", wifiSignalWordSource(ap.nSignal));
        const QJsonObject item{{QStringLiteral("ssid"), fromLocalText(ap.szSSID)},
                               {QStringLiteral("auth"), fromLocalText(ap.szAuth)},
                               {QStringLiteral("encryption"), fromLocalText(ap.szEncrypType)},
                               {QStringLiteral("signal"), signal},
                               {QStringLiteral("level"), ap.nSignal}};
        // One tab-separated line per access point, with columns ssid, auth, encryption and signal
        // word.
        reportItem(kAccessPoints, item,
                   QStringLiteral("%1\t%2\t%3\t%4\n")
                       .arg(plainText(ap.szSSID), plainText(ap.szAuth), plainText(ap.szEncrypType),
                            signal));
    }
    return kDone;
}

// Prints the reason with "nothing written" and returns 2. It is called only from the apply steps,
// which run before save.
int refuse(const QString &why)
{
    cliErr(QStringLiteral("quillmark-cli config: %1; nothing written\n").arg(why));
    return kRefused;
}

// Checks in two steps: the type must be among those the device offers, and the device must already
// hold an entry of that type. Then each given value overrides the stored one and every omitted
// value keeps it. For example, "set ddns TYPE user=bob" changes only userName. storeDdnsEntry
// changes only the in-memory record; save writes it to the device.
int applyDdns(const ConfigChange &c, AdvancedSettings &settings)
{
    if (!ddnsTypeNames(settings.ddnsTypes).contains(c.ddnsType))
        return refuse(QStringLiteral("the device offers no DDNS type '%1'").arg(fromLocalText(c.ddnsType)));
    const int entry = findDdnsEntry(settings.ddns, c.ddnsType);
    if (entry < 0)
        return refuse(QStringLiteral("the device has no DDNS entry of type '%1'").arg(fromLocalText(c.ddnsType)));
    DdnsEntryValues v = ddnsEntryValues(settings.ddns.Entries[entry]);
    v.enabled = c.ddnsEnable.value_or(v.enabled);
    v.domain = c.ddnsDomain.value_or(v.domain);
    v.userName = c.ddnsUser.value_or(v.userName);
    v.password = c.ddnsPassword.value_or(v.password);
    v.serverName = c.ddnsServer.value_or(v.serverName);
    v.serverPort = c.ddnsPort.value_or(v.serverPort);
    storeDdnsEntry(settings.ddns.Entries[entry], v);
    return kDone;
}

int applyWifi(const ConfigChange &c, AdvancedSettings &settings, int loginId)
{
    // Checked before any scan, so a request with dhcp= on firmware without the switch is refused
    // without asking the device for access points.
    if (c.dhcp && !settings.hasDhcpSwitch())
        return refuse(QStringLiteral("the device's firmware has no DHCP switch for WiFi"));
    CONFIG_WIFI_SCAN scan{};
    const CONFIG_WIFI_AP *picked = nullptr;
    if (c.accessPoint) {
        // The scan runs only when ap= was given. picked points into this local scan, so
        // applyWifiValues must be called while scan is still in scope.
        const int result = readWifiScan(loginId, &scan);
        if (result < 1) {
            cliErr(QCoreApplication::translate("SysNetWifiDlg", wifiScanErrorSource(result)) + QLatin1Char('\n'));
            return kDeviceFailed;
        }
        // Exact SSID match. The loop stops at the first hit, so with duplicate SSIDs the first
        // listed access point is used.
        for (int i = 0; i < wifiScanCount(scan) && !picked; ++i) {
            if (fieldText(scan.AccessPoints[i].szSSID) == *c.accessPoint)
                picked = &scan.AccessPoints[i];
        }
        if (!picked)
            return refuse(QStringLiteral("the device finds no access point '%1'").arg(fromLocalText(*c.accessPoint)));
    }
    // Merges the request over the loaded WiFi values in the same way as DDNS: each given value
    // replaces one field and the rest stay as read.
    WifiValues v = wifiValues(settings.wifi);
    v.enabled = c.wifiEnable.value_or(v.enabled);
    v.ssid = c.wifiSsid.value_or(v.ssid);
    v.keyTypeIndex = c.keyType.value_or(v.keyTypeIndex);
    v.key = c.wifiKey.value_or(v.key);
    v.address = c.wifiAddress.value_or(v.address);
    v.mask = c.wifiMask.value_or(v.mask);
    v.gateway = c.wifiGateway.value_or(v.gateway);
    // A false result is reported as the gateway lying outside the address's subnet, and the
    // command exits with 2.
    if (!applyWifiValues(settings.wifi, v, picked))
        return refuse(QStringLiteral("the WiFi gateway lies outside the subnet of the WiFi address"));
    // The DHCP switch is set only after the WiFi values were accepted, so a refused gateway leaves
    // the dhcp record unchanged too.
    if (c.dhcp)
        wirelessDhcpSwitch(settings.dhcp) = *c.dhcp ? 1 : 0;
    return kDone;
}

int applyChange(const ConfigRequest &request, AdvancedSettings &settings, int loginId)
{
    const ConfigChange &c = request.change;
    switch (request.name) {
    case ConfigName::Dns:
        // Dereferences dns1 without a check, relying on parseConfigAction having filled it for
        // "set dns". When DNS2 is omitted, the device's current secondary server is kept.
        setDnsServers(settings.dns, *c.dns1, c.dns2.value_or(secondaryDns(settings.dns)));
        return kDone;
    case ConfigName::MobilePort:
        // Stores the switch as 1 or 0. Omitting on/off keeps the current state, and omitting PORT
        // keeps the current port.
        settings.mobilePort.bEnable = c.mobileEnable.value_or(settings.mobilePort.bEnable != 0) ? 1 : 0;
        settings.mobilePort.nPort = c.mobilePort.value_or(settings.mobilePort.nPort);
        return kDone;
    case ConfigName::Ddns: return applyDdns(c, settings);
    case ConfigName::Wifi: return applyWifi(c, settings, loginId);
    // runOnDevice returns before reaching this for access-points, so this case reaches kRefused
    // only if called from elsewhere.
    case ConfigName::AccessPoints: break;
    }
    return kRefused;
}

// These names appear in the JSON "records", "written" and "failed" arrays and in the dry-run text.
QString recordName(SaveStep step)
{
    switch (step) {
    case SaveStep::Dns: return QStringLiteral("dns");
    case SaveStep::MobilePort: return QStringLiteral("mobile-port");
    case SaveStep::Ddns: return QStringLiteral("ddns");
    case SaveStep::Wifi: return QStringLiteral("wifi");
    case SaveStep::Dhcp: return QStringLiteral("dhcp");
    }
    return QString();
}

QJsonArray recordNames(const QList<SaveStep> &steps)
{
    QJsonArray names;
    for (const SaveStep step : steps)
        names.append(recordName(step));
    return names;
}

// Writes the changed records (none with dryRun) and reports which.
int save(AdvancedSettings &settings, bool dryRun)
{
    // pendingWrites lists the records that differ from what was loaded. The fields reported next
    // are defaults that are overwritten after a real save.
    const QList<SaveStep> pending = settings.pendingWrites();
    const QString kFailed = QStringLiteral("failed");
    reportField(QStringLiteral("changed"), !pending.isEmpty());
    reportField(QStringLiteral("records"), recordNames(pending));
    reportField(QStringLiteral("written"), QJsonArray());
    reportField(kFailed, QJsonArray());
    reportField(QStringLiteral("restartNeeded"), false);
    // With no pending records the command succeeds without contacting the device again. This also
    // covers a "set" whose values equal the current ones.
    if (pending.isEmpty()) {
        reportOutcome(QStringLiteral("result"), true, QStringLiteral("unchanged, nothing written"));
        return kDone;
    }
    // For example, a changed DNS server under --dry-run reports "would write dns; nothing written
    // (dry run)" and exits 0.
    if (dryRun) {
        QStringList names;
        for (const SaveStep step : pending)
            names << recordName(step);
        reportOutcome(QStringLiteral("result"), true,
                      QStringLiteral("would write %1; nothing written (dry run)").arg(names.join(QLatin1String(", "))));
        return kDone;
    }
    // Called for each record the device refuses. It adds an item to "failed" and prints "text
    // (code)" on stderr.
    const SaveOutcome outcome = settings.save([&kFailed](SaveStep step, int result) {
        const QString text = advanceText(saveFailureTextSource(step));
        reportItem(kFailed, QJsonObject{{QStringLiteral("record"), recordName(step)},
                                        {QStringLiteral("code"), result},
                                        {QStringLiteral("text"), text}});
        cliErr(QStringLiteral("%1 (%2)\n").arg(text).arg(result));
    });
    // Recomputed from what was actually written, so after a partial failure "changed" and
    // "written" show only the records that were saved.
    reportField(QStringLiteral("changed"), !outcome.written.isEmpty());
    reportField(QStringLiteral("written"), recordNames(outcome.written));
    reportField(QStringLiteral("restartNeeded"), outcome.restartNeeded);
    // Any failed record exits with 1 and emits no "result" outcome.
    if (!outcome.failed.isEmpty())
        return kDeviceFailed;
    reportOutcome(QStringLiteral("result"), true,
                  outcome.restartNeeded ? QStringLiteral("saved, effective after restart") : QStringLiteral("saved"));
    return kDone;
}

int runOnDevice(const ConfigRequest &request, DEV_INFO &record)
{
    // Loading comes first and abilities are checked second, so an unsupported setting is reported
    // as a device failure before anything is applied or written.
    AdvancedSettings settings(record.lLoginID);
    const LoadFailure failure = settings.load(partsOf(request.name));
    if (failure != LoadFailure::Done) {
        cliErr(advanceText(loadFailureTextSource(failure)) + QLatin1Char('\n'));
        return kDeviceFailed;
    }
    if (!supported(request, settings.abilities())) {
        cliErr(QStringLiteral("quillmark-cli config: the device does not offer this setting\n"));
        return kDeviceFailed;
    }
    if (request.name == ConfigName::AccessPoints)
        return reportAccessPoints(record.lLoginID);
    // loadWifi is told whether the firmware counts as newer, judged from the device's build time.
    if (request.name == ConfigName::Wifi
        && !settings.loadWifi(isNewerFirmware(record.DeviceInfo.BuildTime))) {
        cliErr(QStringLiteral("quillmark-cli config: the device's WiFi settings could not be read\n"));
        return kDeviceFailed;
    }
    // The get path only reports values; it never calls save.
    if (!request.set) {
        switch (request.name) {
        case ConfigName::Dns: {
            const QString dns1 = ipv4Text(primaryDns(settings.dns));
            const QString dns2 = ipv4Text(secondaryDns(settings.dns));
            reportField(QStringLiteral("dns"), QJsonObject{{QStringLiteral("dns1"), dns1}, {QStringLiteral("dns2"), dns2}},
                        QStringLiteral("dns1=%1\ndns2=%2\n").arg(dns1, dns2));
            break;
        }
        case ConfigName::MobilePort: {
            const bool enable = settings.mobilePort.bEnable != 0;
            reportField(QStringLiteral("mobilePort"),
                        QJsonObject{{QStringLiteral("enable"), enable}, {QStringLiteral("port"), settings.mobilePort.nPort}},
                        QStringLiteral("enable=%1\nport=%2\n").arg(int(enable)).arg(settings.mobilePort.nPort));
            break;
        }
        case ConfigName::Ddns: reportDdns(settings, request.showSecrets); break;
        case ConfigName::Wifi: reportWifi(settings, request.showSecrets); break;
        case ConfigName::AccessPoints: break;
        }
        return kDone;
    }
    const int applied = applyChange(request, settings, record.lLoginID);
    // save runs only when applyChange returned kDone. A refusal or scan failure returns its own
    // code with the settings left unwritten.
    return applied != kDone ? applied : save(settings, request.dryRun);
}

}   // namespace

// A static CliCommand named "config". Its lambda parses the command line and returns the exit
// code.
static CliCommand configCommand("config", kConfigUsage, [](const QStringList &args) {
    CommandLine line("config", QStringLiteral("Logs in to a device and reads or changes its DNS servers, mobile "
                                              "port, DDNS or WiFi settings, or lists the WiFi access points it "
                                              "sees."));
    line.addArgument(QStringLiteral("ADDR[:PORT]"),
                     QStringLiteral("the device's IPv4 address and TCP port (%1 when left out), or an ONVIF "
                                    "device as onvif://HOST[:PORT][/PATH]")
                         .arg(kDeviceTcpPort));
    line.addArgument(QStringLiteral("ACTION"), QStringLiteral("get or set"));
    line.addArgument(QStringLiteral("NAME"), QStringLiteral("dns, mobile-port, ddns, wifi or access-points; for an "
                                                            "ONVIF device dns, ntp, hostname, time (set time now) "
                                                            "and, to get, network, info or streams"));
    line.addRepeatedArgument(QStringLiteral("VALUE..."), QStringLiteral("the new values, for set"));
    addUserOption(line);
    line.addSwitch(QStringLiteral("show-secrets"),
                   QStringLiteral("get shows the DDNS password and the WiFi key instead of ********"));
    line.addSwitch(QStringLiteral("dry-run"),
                   QStringLiteral("set only compares: tells which records would be written, writes none"));
    line.setNotes(QStringLiteral("Forms:\n  quillmark-cli %1\n\n%2")
                      .arg(QLatin1String(kConfigUsage), QString::fromLatin1(kPasswordNotes)));
    int exitCode = 0;
    // When parsing stops, for help or for a bad option, the exit code is the one parse set.
    if (!line.parse(args, &exitCode))
        return exitCode;
    // ONVIF addresses branch off before IPv4 parsing and never reach parseConfigAction. Only
    // dry-run is passed along, not show-secrets.
    if (isOnvifUrl(line.argument(0))) {
        OnvifAddress onvif;
        if (!readOnvifAddress(line, QStringLiteral("ADDR[:PORT]"), line.argument(0), &onvif))
            return kUsageError;
        return runOnvifConfig(line, onvif, userOption(line), line.argument(1), line.argument(2), line.argumentsFrom(3),
                              line.isSet(QStringLiteral("dry-run")));
    }
    Ipv4Word address = 0;
    uint16_t port = 0;
    if (!line.readIpv4Endpoint(QStringLiteral("ADDR[:PORT]"), line.argument(0), kDeviceTcpPort, &address, &port))
        return kUsageError;
    ConfigRequest request;
    request.showSecrets = line.isSet(QStringLiteral("show-secrets"));
    request.dryRun = line.isSet(QStringLiteral("dry-run"));
    QString error;
    if (!parseConfigAction(line.argument(1), line.argument(2), line.argumentsFrom(3), &request, &error))
        return line.usageError(error);
    // Refused before login, because a dry run has no meaning for get.
    if (request.dryRun && !request.set)
        return line.usageError(QStringLiteral("--dry-run goes with set only"));
    reportField(QStringLiteral("setting"), line.argument(2));
    const QString user = userOption(line);
    // The device is logged out after runOnDevice whatever code it returns, and that code becomes
    // the exit code.
    return runLoggedInAt(line, address, port, user, QStringLiteral("--user"), [&request](DEV_INFO &record) {
        const int code = runOnDevice(request, record);
        logoutDevice(record);
        return code;
    });
});
