/*
 * Carries out config get|set NAME [VALUE...] on an ONVIF device. runOnvifConfig first turns the
 * words into an OnvifConfigRequest with parseRequest, checking counts and values before any
 * password is read or any connection made. It then logs in through runOnvifLoggedIn and works on
 * the logged-in row's session. A get reads one setting and reports it both as JSON and as
 * key=value lines; a set reads the current value with differs, writes only when it differs, and
 * reports the fields changed, records, written, failed and restartNeeded. Each path returns kDone
 * or kDeviceFailed as the exit status.
 */
#include "cli/OnvifConfig.h"

#include "base/InputText.h"
#include "base/LocalText.h"
#include "cli/CliOutput.h"
#include "cli/OnvifAccess.h"
#include "devices/DeviceKind.h"
#include "devices/session/LoginMessages.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Exit statuses for the device part; 1 is the same status runOnvifLoggedIn returns for a failed
// log-in.
constexpr int kDone = 0;
constexpr int kDeviceFailed = 1;

// The order must match kGetNames, because parseRequest turns a name's index in that list directly
// into a setting.
enum class OnvifSetting { Dns,
                          Ntp,
                          Hostname,
                          Network,
                          Time,
                          Info,
                          Streams };

// set is false for get. setting holds Dns only until parseRequest fills it in.
struct OnvifConfigRequest {
    bool set = false;
    OnvifSetting setting = OnvifSetting::Dns;
    QStringList values;   // set: the new servers, or the host name
};

// The names get accepts; the list is also shown in the error for an unknown name.
const QStringList kGetNames{QStringLiteral("dns"), QStringLiteral("ntp"), QStringLiteral("hostname"),
                            QStringLiteral("network"), QStringLiteral("time"), QStringLiteral("info"),
                            QStringLiteral("streams")};

// 1 to most servers, each one valid takes.
bool checkServers(const QStringList &values, int most, bool (*valid)(const QString &), const QString &countProblem,
                  const QString &valueProblem, QString *error)
{
    // The count is checked first, then each value. valueProblem's %1 receives the first refused
    // value, quoted. Example: set dns with three addresses fails on the count, since the limit is
    // 2.
    if (values.isEmpty() || values.size() > most) {
        *error = countProblem;
        return false;
    }
    for (const QString &value : values)
        if (!valid(value)) {
            *error = valueProblem.arg(quotedInput(value));
            return false;
        }
    return true;
}

// Reads "get|set NAME [VALUE...]"; false with *error for anything the device's schema would refuse.
bool parseRequest(const QString &verb, const QString &name, const QStringList &values, OnvifConfigRequest *request,
                  QString *error)
{
    // The checks run in the order verb, name, values, so the first problem found is the one
    // reported.
    if (verb != QLatin1String("get") && verb != QLatin1String("set")) {
        *error = QStringLiteral("ACTION must be get or set, not %1").arg(quotedInput(verb));
        return false;
    }
    request->set = verb == QLatin1String("set");
    const int index = int(kGetNames.indexOf(name));
    if (index < 0) {
        *error = QStringLiteral("an ONVIF device has no setting %1 (get: %2; set: dns, ntp, hostname, time)")
                     .arg(quotedInput(name), kGetNames.join(QLatin1String(", ")));
        return false;
    }
    request->setting = OnvifSetting(index);
    request->values = values;
    // A get of any of the seven names is accepted as long as it has no values.
    if (!request->set) {
        if (!values.isEmpty()) {
            *error = QStringLiteral("get takes no values");
            return false;
        }
        return true;
    }
    switch (request->setting) {
    case OnvifSetting::Dns:
        return checkServers(values, 2, isOnvifIpv4, QStringLiteral("set dns takes DNS1 [DNS2]"),
                            QStringLiteral("DNS server %1 is no IPv4 address"), error);
    case OnvifSetting::Ntp:
        return checkServers(values, kMaxOnvifListItems, isOnvifNtpServer,
                            QStringLiteral("set ntp takes 1 to %1 servers").arg(kMaxOnvifListItems),
                            QStringLiteral("NTP server %1 is no IPv4 address or host name"), error);
    case OnvifSetting::Hostname:
        // One message covers both faults; a wrong count is reported before the form of the name is
        // looked at.
        if (values.size() != 1 || !isOnvifHostName(values[0])) {
            *error = values.size() != 1 ? QStringLiteral("set hostname takes one NAME")
                                        : QStringLiteral("%1 is no host name (letters, digits and '-', labels "
                                                         "joined by '.', at most 253 characters)")
                                              .arg(quotedInput(values[0]));
            return false;
        }
        return true;
    case OnvifSetting::Time:
        // Only the single word now is accepted; the time itself comes from this PC's clock when it
        // is written.
        if (values != QStringList{QStringLiteral("now")}) {
            *error = QStringLiteral("set time takes the word now (this PC's clock)");
            return false;
        }
        return true;
    // Network, Info and Streams leave the switch and reach the read-only error below.
    case OnvifSetting::Network:
    case OnvifSetting::Info:
    case OnvifSetting::Streams:
        break;
    }
    *error = QStringLiteral("%1 can only be read (get)").arg(name);
    return false;
}

// Prefers the session's last error, which belongs to the failed call; without a session it falls
// back to the error kept in the row's state. It prints one line to standard error.
int failed(const OnvifRow &device, const QString &what)
{
    const std::shared_ptr<OnvifSession> session = device.session();
    cliErr(QStringLiteral("quillmark-cli config: %1: %2\n")
               .arg(what, onvifFailureText(session ? session->lastError() : device.state().lastError)));
    return kDeviceFailed;
}

// Every text read from a device is escaped before output. jsonList keeps the texts as separate
// array items, while escapedList joins them with commas for the plain form.
QJsonArray jsonList(const QStringList &texts)
{
    QJsonArray list;
    for (const QString &text : texts)
        list.append(escapedDeviceText(text));
    return list;
}

QString escapedList(const QStringList &texts)
{
    QStringList escaped;
    for (const QString &text : texts)
        escaped << escapedDeviceText(text);
    return escaped.join(QLatin1Char(','));
}

// Each case makes one session call, treats a result of 0 or less as failure, and reports the
// setting under its name as a JSON object together with matching plain text. Info needs no call
// because the log-in has already read it.
int get(OnvifSetting setting, OnvifRow &device, OnvifSession &session)
{
    switch (setting) {
    case OnvifSetting::Dns: {
        OnvifServerList dns;
        if (session.getDns(&dns) <= 0)
            return failed(device, QStringLiteral("reading DNS"));
        // When the device takes its servers from DHCP, those servers are shown instead of the
        // manual list.
        const QStringList servers = dns.fromDhcp ? dns.fromDhcpServers : dns.manual;
        // value returns an empty string past the end, so a device with only one server gives an
        // empty dns2 rather than a failure.
        const QString dns1 = escapedDeviceText(servers.value(0)), dns2 = escapedDeviceText(servers.value(1));
        reportField(QStringLiteral("dns"),
                    QJsonObject{{QStringLiteral("dns1"), dns1}, {QStringLiteral("dns2"), dns2}, {QStringLiteral("servers"), jsonList(servers)}, {QStringLiteral("fromDhcp"), dns.fromDhcp}},
                    QStringLiteral("dns1=%1\ndns2=%2\nfromDhcp=%3\n").arg(dns1, dns2).arg(int(dns.fromDhcp)));
        return kDone;
    }
    case OnvifSetting::Ntp: {
        OnvifServerList ntp;
        if (session.getNtp(&ntp) <= 0)
            return failed(device, QStringLiteral("reading NTP"));
        const QStringList servers = ntp.fromDhcp ? ntp.fromDhcpServers : ntp.manual;
        reportField(QStringLiteral("ntp"),
                    QJsonObject{{QStringLiteral("servers"), jsonList(servers)}, {QStringLiteral("fromDhcp"), ntp.fromDhcp}},
                    QStringLiteral("servers=%1\nfromDhcp=%2\n").arg(escapedList(servers)).arg(int(ntp.fromDhcp)));
        return kDone;
    }
    case OnvifSetting::Hostname: {
        OnvifHostname hostname;
        if (session.getHostname(&hostname) <= 0)
            return failed(device, QStringLiteral("reading the host name"));
        const QString name = escapedDeviceText(hostname.name);
        reportField(QStringLiteral("hostname"),
                    QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("fromDhcp"), hostname.fromDhcp}},
                    QStringLiteral("hostname=%1\nfromDhcp=%2\n").arg(name).arg(int(hostname.fromDhcp)));
        return kDone;
    }
    case OnvifSetting::Network: {
        OnvifNetworkSettings n;
        if (session.readNetworkSettings(&n) <= 0)
            return failed(device, QStringLiteral("reading the network settings"));
        const QJsonObject values{{QStringLiteral("mac"), escapedDeviceText(n.mac)},
                                 {QStringLiteral("dhcp"), n.dhcp},
                                 {QStringLiteral("address"), escapedDeviceText(n.address)},
                                 {QStringLiteral("mask"), n.mask},
                                 {QStringLiteral("gateway"), escapedDeviceText(n.gateway)},
                                 {QStringLiteral("httpPort"), n.httpPort},
                                 {QStringLiteral("httpsPort"), n.httpsPort},
                                 {QStringLiteral("rtspPort"), n.rtspPort},
                                 {QStringLiteral("hostname"), escapedDeviceText(n.hostname)},
                                 {QStringLiteral("dns"), jsonList(n.dns)},
                                 {QStringLiteral("dnsFromDhcp"), n.dnsFromDhcp}};
        QString plain;
        // QJsonObject keeps its keys sorted, so the plain lines come out in alphabetical order,
        // not in the order written above. Numbers go through toInt, and the only array member,
        // dns, is rendered from n.dns.
        for (auto member = values.begin(); member != values.end(); ++member) {
            const QJsonValue v = member.value();
            const QString text = v.isBool()   ? QString::number(int(v.toBool()))
                               : v.isDouble() ? QString::number(v.toInt())
                               : v.isArray()  ? escapedList(n.dns)
                                              : v.toString();
            plain += member.key() + QLatin1Char('=') + text + QLatin1Char('\n');
        }
        reportField(QStringLiteral("network"), values, plain);
        return kDone;
    }
    case OnvifSetting::Time: {
        OnvifDateTime time;
        if (session.getSystemDateAndTime(&time) <= 0)
            return failed(device, QStringLiteral("reading the clock"));
        // An invalid clock reading is reported as an empty utc instead of failing the get.
        const QString utc = time.utc.isValid() ? time.utc.toString(Qt::ISODate) : QString();
        const qint64 offset = session.clockOffsetMs();
        reportField(QStringLiteral("time"),
                    QJsonObject{{QStringLiteral("utc"), utc}, {QStringLiteral("ntp"), time.ntp}, {QStringLiteral("timeZone"), escapedDeviceText(time.timeZone)}, {QStringLiteral("offsetMs"), double(offset)}},
                    QStringLiteral("utc=%1\nntp=%2\ntimeZone=%3\noffsetMs=%4\n")
                        .arg(utc)
                        .arg(int(time.ntp))
                        .arg(escapedDeviceText(time.timeZone))
                        .arg(offset));
        return kDone;
    }
    case OnvifSetting::Info: {
        const OnvifDeviceInformation i = device.state().information;
        const QJsonObject values{{QStringLiteral("manufacturer"), escapedDeviceText(i.manufacturer)},
                                 {QStringLiteral("model"), escapedDeviceText(i.model)},
                                 {QStringLiteral("firmwareVersion"), escapedDeviceText(i.firmwareVersion)},
                                 {QStringLiteral("serialNumber"), escapedDeviceText(i.serialNumber)},
                                 {QStringLiteral("hardwareId"), escapedDeviceText(i.hardwareId)},
                                 {QStringLiteral("mac"), escapedDeviceText(device.mac())}};
        QString plain;
        for (auto member = values.begin(); member != values.end(); ++member)
            plain += member.key() + QLatin1Char('=') + member.value().toString() + QLatin1Char('\n');
        reportField(QStringLiteral("info"), values, plain);
        return kDone;
    }
    case OnvifSetting::Streams: {
        std::vector<OnvifStream> streams;
        if (session.getStreams(&streams) <= 0)
            return failed(device, QStringLiteral("reading the streams"));
        const QString kStreams = QStringLiteral("streams");
        // The empty array is reported first so the member exists even when there are no streams.
        // Each stream is then appended as an item, or in plain form as a tab-separated line of
        // profile, name and URI.
        reportField(kStreams, QJsonArray());
        for (const OnvifStream &s : streams)
            reportItem(kStreams,
                       QJsonObject{{QStringLiteral("profile"), escapedDeviceText(s.profileToken)},
                                   {QStringLiteral("name"), escapedDeviceText(s.profileName)},
                                   {QStringLiteral("uri"), escapedDeviceText(s.uri)}},
                       QStringLiteral("%1\t%2\t%3\n").arg(escapedDeviceText(s.profileToken), escapedDeviceText(s.profileName), escapedDeviceText(s.uri)));
        return kDone;
    }
    }
    // Reached only if setting holds none of the enum's values.
    return kDeviceFailed;
}

// Whether the device's value differs from the request's; false after a failed read.
bool differs(const OnvifConfigRequest &request, OnvifSession &session, bool *different)
{
    // A setting that comes from DHCP always counts as different. Lists compare in order: a manual
    // list A, B against a request of B A counts as different.
    switch (request.setting) {
    case OnvifSetting::Dns: {
        OnvifServerList dns;
        if (session.getDns(&dns) <= 0)
            return false;
        *different = dns.fromDhcp || dns.manual != request.values;
        return true;
    }
    case OnvifSetting::Ntp: {
        OnvifServerList ntp;
        if (session.getNtp(&ntp) <= 0)
            return false;
        *different = ntp.fromDhcp || ntp.manual != request.values;
        return true;
    }
    case OnvifSetting::Hostname: {
        OnvifHostname hostname;
        if (session.getHostname(&hostname) <= 0)
            return false;
        *different = hostname.fromDhcp || hostname.name != request.values.value(0);
        return true;
    }
    // Only Time lands here, because parseRequest refuses to set Network, Info and Streams.
    default:
        *different = true;   // the clock is always set
        return true;
    }
}

// Returns the device call's result, where greater than 0 means success. The default case cannot be
// reached once parseRequest has accepted the request.
int write(const OnvifConfigRequest &request, OnvifRow &device, OnvifSession &session)
{
    switch (request.setting) {
    case OnvifSetting::Dns: return session.setDns(OnvifServerList{false, request.values, {}});
    case OnvifSetting::Ntp: return session.setNtp(OnvifServerList{false, request.values, {}});
    case OnvifSetting::Hostname: return session.setHostname(request.values.value(0));
    // The clock is set through setOnvifTime with the row, not through the session.
    case OnvifSetting::Time: return setOnvifTime(device);
    default: return ONVIF_INVALID_VALUE;
    }
}

int set(const OnvifConfigRequest &request, const QString &name, bool dryRun, OnvifRow &device, OnvifSession &session)
{
    // All five result fields are reported before any write, so every outcome carries them; later
    // reports of changed and written replace these first values.
    bool different = false;
    if (!differs(request, session, &different))
        return failed(device, QStringLiteral("reading %1").arg(name));
    const QString kFailed = QStringLiteral("failed");
    reportField(QStringLiteral("changed"), different);
    reportField(QStringLiteral("records"), different ? QJsonArray{name} : QJsonArray());
    reportField(QStringLiteral("written"), QJsonArray());
    reportField(kFailed, QJsonArray());
    reportField(QStringLiteral("restartNeeded"), false);
    // Unchanged and dry-run both succeed without writing; the dry run still reports which record
    // would change.
    if (!different) {
        reportOutcome(QStringLiteral("result"), true, QStringLiteral("unchanged, nothing written"));
        return kDone;
    }
    if (dryRun) {
        reportOutcome(QStringLiteral("result"), true, QStringLiteral("would write %1; nothing written (dry run)").arg(name));
        return kDone;
    }
    const int result = write(request, device, session);
    // On a refusal, changed is reported again as false, and the refused record, its code and its
    // text go into failed.
    if (result <= 0) {
        reportField(QStringLiteral("changed"), false);
        const QString text = onvifFailureText(session.lastError());
        reportItem(kFailed, QJsonObject{{QStringLiteral("record"), name}, {QStringLiteral("code"), result}, {QStringLiteral("text"), text}});
        cliErr(QStringLiteral("quillmark-cli config: the device refused %1: %2 (%3)\n").arg(name, text).arg(result));
        return kDeviceFailed;
    }
    reportField(QStringLiteral("written"), QJsonArray{name});
    reportOutcome(QStringLiteral("result"), true, QStringLiteral("saved"));
    return kDone;
}

}   // namespace

int runOnvifConfig(const CommandLine &line, const OnvifAddress &address, const QString &user, const QString &verb,
                   const QString &name, const QStringList &values, bool dryRun)
{
    OnvifConfigRequest request;
    QString error;
    if (!parseRequest(verb, name, values, &request, &error))
        return line.usageError(error);
    // Checked before logging in, so a misplaced --dry-run costs no password read or connection.
    if (dryRun && !request.set)
        return line.usageError(QStringLiteral("--dry-run goes with set only"));
    // Reported before the log-in, so it is present even when the log-in fails.
    reportField(QStringLiteral("setting"), name);
    return runOnvifLoggedIn(line, address, user, [&](OnvifRow &device) {
        const std::shared_ptr<OnvifSession> session = device.session();
        // request, name and dryRun are captured by reference; they outlive the callback because
        // runOnvifLoggedIn returns before this function does.
        return request.set ? set(request, name, dryRun, device, *session) : get(request.setting, device, *session);
    });
}
