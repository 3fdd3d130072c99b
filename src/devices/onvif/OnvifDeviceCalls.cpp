// OnvifSession: the device management calls.
#include "devices/onvif/OnvifSession.h"

#include "devices/onvif/SoapRequest.h"
#include "devices/sdk/DeviceSdk.h"
#include "base/Socket.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

namespace {

using onvifns::kDevice;
using onvifns::kSchema;

// Builds the SOAP action of a device management call by joining the device namespace and the
// operation name with a slash, e.g. deviceAction("GetScopes") gives kDevice followed by
// "/GetScopes".
QString deviceAction(const char *name)
{
    return onvifns::kDevice + QLatin1Char('/') + QLatin1String(name);
}

// Reads an xs:boolean as a device sends it: only "true" and "1" count as true, so "false", "0", an
// empty text from a missing element, or another spelling such as "TRUE" all read as false.
bool isTrue(const QString &text)
{
    return text == QLatin1String("true") || text == QLatin1String("1");
}

// Always writes the lower-case xs:boolean forms, which isTrue reads back as the same values.
QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// tt:DateTime: Date (Year, Month, Day) and Time (Hour, Minute, Second).
QDateTime dateTimeOf(const SoapNode *node)
{
    // A missing UTCDateTime element gives a null QDateTime, which getSystemDateAndTime treats as
    // no clock reading.
    if (!node)
        return QDateTime();
    // Missing or non-numeric fields read as 0 through toInt, so a month or day of 0 makes the date
    // invalid rather than silently picking a day.
    const QDate date(node->textAt(QStringLiteral("Date/Year")).toInt(), node->textAt(QStringLiteral("Date/Month")).toInt(),
                     node->textAt(QStringLiteral("Date/Day")).toInt());
    const QTime time(node->textAt(QStringLiteral("Time/Hour")).toInt(), node->textAt(QStringLiteral("Time/Minute")).toInt(),
                     node->textAt(QStringLiteral("Time/Second")).toInt());
    // Both parts must be valid; an hour of 24 or a second of 60, for instance, also ends in a null
    // QDateTime.
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    // The fields are taken as UTC, so the result needs no zone conversion before
    // toMSecsSinceEpoch.
    return QDateTime(date, time, Qt::UTC);
}

// A list of tt:IPAddress (Type IPv4, IPv4Address) or tt:NetworkHost (Type, IPv4Address or
// DNSname) children named name.
QStringList hostsOf(const SoapNode &node, const QString &name)
{
    QStringList hosts;
    // Entries are taken in document order until kMaxOnvifListItems hosts are listed; the rest are
    // ignored.
    for (const SoapNode *entry : node.childrenNamed(name)) {
        if (hosts.size() >= kMaxOnvifListItems)
            break;
        // The IPv4 address wins when both are present; DNSname is the fallback for named hosts.
        QString host = entry->textAt(QStringLiteral("IPv4Address"));
        if (host.isEmpty())
            host = entry->textAt(QStringLiteral("DNSname"));
        // An entry with neither text adds nothing and does not count toward the limit.
        if (!host.isEmpty())
            hosts << host;
    }
    return hosts;
}

bool isIpv4(const QString &text)
{
    proto::Endpoint e;
    // The colon check comes first, so IPv6 text or an address with a port is refused whatever
    // Endpoint::parse would accept; only colon-free text reaches the parser.
    return !text.contains(QLatin1Char(':')) && proto::Endpoint::parse(text.toStdString(), 0, &e);
}

void writeHost(QXmlStreamWriter &xml, const QString &element, const QString &host, bool allowName)
{
    xml.writeStartElement(kDevice, element);
    // With allowName false the host is always written as an IPv4 entry, so the caller must have
    // checked it with isIpv4 first; with allowName true anything isIpv4 rejects is sent as a DNS
    // name.
    if (allowName && !isIpv4(host)) {
        xml.writeTextElement(kSchema, QStringLiteral("Type"), QStringLiteral("DNS"));
        xml.writeTextElement(kSchema, QStringLiteral("DNSname"), host);
    } else {
        xml.writeTextElement(kSchema, QStringLiteral("Type"), QStringLiteral("IPv4"));
        xml.writeTextElement(kSchema, QStringLiteral("IPv4Address"), host);
    }
    xml.writeEndElement();
}

}   // namespace

int OnvifSession::getSystemDateAndTime(OnvifDateTime *out)
{
    // The session mutex is held across the request and the m_offsetMs update, so the offset is set
    // from one complete exchange while other users of m_mutex wait.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    SoapNode answer;
    // The send and receive times bracket the exchange; their mean stands for the moment the device
    // read its clock.
    const qint64 sentAt = QDateTime::currentMSecsSinceEpoch();
    const int result = call(deviceAction("GetSystemDateAndTime"), nullptr, &answer, false);
    // Zero or a negative result is passed back unchanged, leaving *out and m_offsetMs as they
    // were.
    if (result <= 0)
        return result;
    const qint64 receivedAt = QDateTime::currentMSecsSinceEpoch();
    const SoapNode *info = answer.child(QStringLiteral("SystemDateAndTime"));
    if (!info)
        return fail(ONVIF_BAD_ANSWER, QStringLiteral("GetSystemDateAndTime: no SystemDateAndTime"));
    OnvifDateTime time;
    // Worked offset: sent at 10,000 ms, received at 10,400 ms, device naming the second at 20,000
    // ms gives 20,000 + 500 − 10,200 = 10,300 ms, the device running about 10.3 s ahead; an
    // invalid UTC value leaves the old offset but the call still succeeds.
    time.utc = dateTimeOf(info->child(QStringLiteral("UTCDateTime")));
    // Any DateTimeType other than NTP, including a missing one, reads as manual.
    time.ntp = info->textAt(QStringLiteral("DateTimeType")) == QLatin1String("NTP");
    time.timeZone = info->textAt(QStringLiteral("TimeZone/TZ"));
    // The device's clock reads whole seconds: the offset is taken against the middle of the
    // exchange, half a second in (the device's second began somewhere in the one it names).
    if (time.utc.isValid())
        m_offsetMs = time.utc.toMSecsSinceEpoch() + 500 - (sentAt + receivedAt) / 2;
    // out may be null, as setSystemDateAndTime passes it, when only the offset is wanted.
    if (out)
        *out = time;
    return succeed();
}

int OnvifSession::setSystemDateAndTime(const QDateTime &utcTime)
{
    // Converting first means a local or zoned time from the caller is sent as the same instant in
    // UTC.
    const QDateTime utc = utcTime.toUTC();
    const int result = call(
        deviceAction("SetSystemDateAndTime"), [&](QXmlStreamWriter &xml) {
            // The request always switches the device to manual time with daylight saving off, so a
            // device that was on NTP leaves it.
            xml.writeTextElement(kDevice, QStringLiteral("DateTimeType"), QStringLiteral("Manual"));
            xml.writeTextElement(kDevice, QStringLiteral("DaylightSavings"), QStringLiteral("false"));
            xml.writeStartElement(kDevice, QStringLiteral("UTCDateTime"));
            xml.writeStartElement(kSchema, QStringLiteral("Date"));
            xml.writeTextElement(kSchema, QStringLiteral("Year"), QString::number(utc.date().year()));
            xml.writeTextElement(kSchema, QStringLiteral("Month"), QString::number(utc.date().month()));
            xml.writeTextElement(kSchema, QStringLiteral("Day"), QString::number(utc.date().day()));
            xml.writeEndElement();
            xml.writeStartElement(kSchema, QStringLiteral("Time"));
            xml.writeTextElement(kSchema, QStringLiteral("Hour"), QString::number(utc.time().hour()));
            xml.writeTextElement(kSchema, QStringLiteral("Minute"), QString::number(utc.time().minute()));
            xml.writeTextElement(kSchema, QStringLiteral("Second"), QString::number(utc.time().second()));
            xml.writeEndElement();
            xml.writeEndElement();
        },
        nullptr);
    // A successful set is followed by a fresh read whose result becomes the return value, so a set
    // that worked but whose re-read fails still reports that failure.
    if (result <= 0)
        return result;
    // Later tokens are dated by the new clock.
    return getSystemDateAndTime(nullptr);
}

int OnvifSession::getDeviceInformation(OnvifDeviceInformation *out)
{
    SoapNode answer;
    // Missing fields come back as empty strings; out may be null.
    const int result = call(deviceAction("GetDeviceInformation"), nullptr, &answer);
    if (result <= 0)
        return result;
    OnvifDeviceInformation info;
    info.manufacturer = answer.textAt(QStringLiteral("Manufacturer"));
    info.model = answer.textAt(QStringLiteral("Model"));
    info.firmwareVersion = answer.textAt(QStringLiteral("FirmwareVersion"));
    info.serialNumber = answer.textAt(QStringLiteral("SerialNumber"));
    info.hardwareId = answer.textAt(QStringLiteral("HardwareId"));
    if (out)
        *out = info;
    return 1;
}

int OnvifSession::getServices(std::vector<OnvifService> *out)
{
    SoapNode answer;
    const int result = call(
        deviceAction("GetServices"), [](QXmlStreamWriter &xml) {
            xml.writeTextElement(kDevice, QStringLiteral("IncludeCapability"), QStringLiteral("false"));
        },
        &answer, false);
    if (result <= 0)
        return result;
    // out is cleared only once the call has succeeded, so a failed call leaves the caller's list
    // untouched; out must not be null.
    out->clear();
    for (const SoapNode *service : answer.childrenNamed(QStringLiteral("Service"))) {
        if (int(out->size()) >= kMaxOnvifListItems)
            break;
        OnvifService s;
        s.ns = service->textAt(QStringLiteral("Namespace"));
        s.xaddr = service->textAt(QStringLiteral("XAddr"));
        // Version becomes "Major.Minor", e.g. 2 and 60 give "2.60"; a service without Version
        // keeps an empty version.
        if (const SoapNode *version = service->child(QStringLiteral("Version")))
            s.version = version->textAt(QStringLiteral("Major")) + QLatin1Char('.') + version->textAt(QStringLiteral("Minor"));
        out->push_back(s);
    }
    return 1;
}

int OnvifSession::getCapabilities(std::vector<OnvifService> *out)
{
    SoapNode answer;
    const int result = call(
        deviceAction("GetCapabilities"), [](QXmlStreamWriter &xml) {
            // Category All asks for every capability block, but only Device and Media are kept
            // below.
            xml.writeTextElement(kDevice, QStringLiteral("Category"), QStringLiteral("All"));
        },
        &answer, false);
    if (result <= 0)
        return result;
    // Cleared before the Capabilities check, so an answer without that element fails with an empty
    // list.
    out->clear();
    const SoapNode *capabilities = answer.child(QStringLiteral("Capabilities"));
    if (!capabilities)
        return fail(ONVIF_BAD_ANSWER, QStringLiteral("GetCapabilities: no Capabilities"));
    // Each pair maps an element name under Capabilities to the namespace its address is filed
    // under, giving the same shape as getServices's list, with no version.
    const std::pair<const char *, const QString *> kinds[] = {{"Device", &onvifns::kDevice},
                                                              {"Media", &onvifns::kMedia}};
    for (const auto &[kind, ns] : kinds) {
        const QString xaddr = capabilities->textAt(QLatin1String(kind) + QStringLiteral("/XAddr"));
        // A kind without XAddr is left out, so the list may hold zero, one or two entries.
        if (!xaddr.isEmpty())
            out->push_back(OnvifService{*ns, xaddr, QString()});
    }
    return 1;
}

int OnvifSession::getScopes(QStringList *out)
{
    SoapNode answer;
    const int result = call(deviceAction("GetScopes"), nullptr, &answer);
    if (result <= 0)
        return result;
    out->clear();
    // Scopes past the limit are still walked but not added.
    for (const SoapNode *scope : answer.childrenNamed(QStringLiteral("Scopes")))
        if (out->size() < kMaxOnvifListItems)
            *out << scope->textAt(QStringLiteral("ScopeItem"));
    return 1;
}

int OnvifSession::getNetworkInterfaces(std::vector<OnvifNetworkInterface> *out)
{
    SoapNode answer;
    const int result = call(deviceAction("GetNetworkInterfaces"), nullptr, &answer);
    if (result <= 0)
        return result;
    out->clear();
    for (const SoapNode *node : answer.childrenNamed(QStringLiteral("NetworkInterfaces"))) {
        if (int(out->size()) >= kMaxOnvifListItems)
            break;
        OnvifNetworkInterface i;
        i.token = node->attribute(QStringLiteral("token"));
        i.enabled = isTrue(node->textAt(QStringLiteral("Enabled")));
        i.name = node->textAt(QStringLiteral("Info/Name"));
        // Hardware addresses are normalised to lower case with colons, e.g. "00-1A-2B-3C-4D-5E"
        // becomes "00:1a:2b:3c:4d:5e".
        i.mac = node->textAt(QStringLiteral("Info/HwAddress")).toLower().replace(QLatin1Char('-'), QLatin1Char(':'));
        // An interface without IPv4/Config keeps OnvifNetworkInterface's own values for the IPv4
        // fields.
        if (const SoapNode *config = node->at(QStringLiteral("IPv4/Config"))) {
            i.dhcp = isTrue(config->textAt(QStringLiteral("DHCP")));
            i.address = config->textAt(QStringLiteral("Manual/Address"));
            // A missing or unreadable prefix reads as 0.
            i.prefixLength = config->textAt(QStringLiteral("Manual/PrefixLength")).toInt();
            i.dhcpAddress = config->textAt(QStringLiteral("FromDHCP/Address"));
            // With no manual address the prefix length is taken from the DHCP lease instead, so
            // prefixLength describes whichever address is filled.
            if (i.address.isEmpty())
                i.prefixLength = config->textAt(QStringLiteral("FromDHCP/PrefixLength")).toInt();
        }
        out->push_back(i);
    }
    return 1;
}

int OnvifSession::setNetworkInterface(const QString &token, const OnvifIpv4Setting &setting, bool *rebootNeeded)
{
    // Only a static setting is checked: it needs a dotted IPv4 address and a prefix of 1 to 32, so
    // /0 or /33 fails before anything is sent; a DHCP setting ignores address and prefix.
    if (!setting.dhcp && (!isIpv4(setting.address) || setting.prefixLength < 1 || setting.prefixLength > 32))
        return fail(ONVIF_INVALID_VALUE, QStringLiteral("%1/%2 is no IPv4 address and prefix length")
                                             .arg(setting.address)
                                             .arg(setting.prefixLength));
    SoapNode answer;
    const int result = call(
        deviceAction("SetNetworkInterfaces"), [&](QXmlStreamWriter &xml) {
            xml.writeTextElement(kDevice, QStringLiteral("InterfaceToken"), token);
            xml.writeStartElement(kDevice, QStringLiteral("NetworkInterface"));
            xml.writeTextElement(kSchema, QStringLiteral("Enabled"), QStringLiteral("true"));
            xml.writeStartElement(kSchema, QStringLiteral("IPv4"));
            xml.writeTextElement(kSchema, QStringLiteral("Enabled"), QStringLiteral("true"));
            // The Manual block is left out entirely for DHCP, so no static address is sent along
            // with it.
            if (!setting.dhcp) {
                xml.writeStartElement(kSchema, QStringLiteral("Manual"));
                xml.writeTextElement(kSchema, QStringLiteral("Address"), setting.address);
                xml.writeTextElement(kSchema, QStringLiteral("PrefixLength"), QString::number(setting.prefixLength));
                xml.writeEndElement();
            }
            xml.writeTextElement(kSchema, QStringLiteral("DHCP"), boolText(setting.dhcp));
            xml.writeEndElement();
            xml.writeEndElement();
        },
        &answer);
    if (result <= 0)
        return result;
    // A missing RebootNeeded reads as false.
    if (rebootNeeded)
        *rebootNeeded = isTrue(answer.textAt(QStringLiteral("RebootNeeded")));
    return 1;
}

int OnvifSession::getNetworkDefaultGateway(QStringList *out)
{
    SoapNode answer;
    const int result = call(deviceAction("GetNetworkDefaultGateway"), nullptr, &answer);
    if (result <= 0)
        return result;
    out->clear();
    // Only IPv4Address children are read; a missing NetworkGateway gives an empty list and still
    // succeeds.
    if (const SoapNode *gateway = answer.child(QStringLiteral("NetworkGateway")))
        for (const SoapNode *address : gateway->childrenNamed(QStringLiteral("IPv4Address")))
            if (out->size() < kMaxOnvifListItems)
                *out << address->text;
    return 1;
}

int OnvifSession::setNetworkDefaultGateway(const QStringList &gateways)
{
    // Every address is checked before the request, so one bad entry sends nothing; an empty list
    // passes and sends a request with no gateway.
    for (const QString &gateway : gateways)
        if (!isIpv4(gateway))
            return fail(ONVIF_INVALID_VALUE, QStringLiteral("%1 is no IPv4 address").arg(gateway));
    return call(
        deviceAction("SetNetworkDefaultGateway"), [&](QXmlStreamWriter &xml) {
            for (const QString &gateway : gateways)
                xml.writeTextElement(kDevice, QStringLiteral("IPv4Address"), gateway);
        },
        nullptr);
}

int OnvifSession::getDns(OnvifServerList *out)
{
    SoapNode answer;
    const int result = call(deviceAction("GetDNS"), nullptr, &answer);
    if (result <= 0)
        return result;
    const SoapNode *info = answer.child(QStringLiteral("DNSInformation"));
    if (!info)
        return fail(ONVIF_BAD_ANSWER, QStringLiteral("GetDNS: no DNSInformation"));
    // out's fields are written only once DNSInformation is present; on a failed call out is left
    // as it was.
    out->fromDhcp = isTrue(info->textAt(QStringLiteral("FromDHCP")));
    out->manual = hostsOf(*info, QStringLiteral("DNSManual"));
    out->fromDhcpServers = hostsOf(*info, QStringLiteral("DNSFromDHCP"));
    return 1;
}

int OnvifSession::setDns(const OnvifServerList &dns)
{
    // Manual servers must be IPv4 addresses here, which is why writeHost is called with allowName
    // false below.
    for (const QString &server : dns.manual)
        if (!isIpv4(server))
            return fail(ONVIF_INVALID_VALUE, QStringLiteral("%1 is no IPv4 address").arg(server));
    return call(
        deviceAction("SetDNS"), [&](QXmlStreamWriter &xml) {
            // The manual list is written even when fromDhcp is true.
            xml.writeTextElement(kDevice, QStringLiteral("FromDHCP"), boolText(dns.fromDhcp));
            for (const QString &server : dns.manual)
                writeHost(xml, QStringLiteral("DNSManual"), server, false);
        },
        nullptr);
}

int OnvifSession::getNtp(OnvifServerList *out)
{
    SoapNode answer;
    const int result = call(deviceAction("GetNTP"), nullptr, &answer);
    if (result <= 0)
        return result;
    const SoapNode *info = answer.child(QStringLiteral("NTPInformation"));
    if (!info)
        return fail(ONVIF_BAD_ANSWER, QStringLiteral("GetNTP: no NTPInformation"));
    out->fromDhcp = isTrue(info->textAt(QStringLiteral("FromDHCP")));
    out->manual = hostsOf(*info, QStringLiteral("NTPManual"));
    out->fromDhcpServers = hostsOf(*info, QStringLiteral("NTPFromDHCP"));
    return 1;
}

int OnvifSession::setNtp(const OnvifServerList &ntp)
{
    // Unlike DNS, NTP servers may be host names; each entry must pass one of the two checks or
    // nothing is sent.
    for (const QString &server : ntp.manual)
        if (!isIpv4(server) && !isOnvifHostName(server))
            return fail(ONVIF_INVALID_VALUE, QStringLiteral("%1 is no IPv4 address or host name").arg(server));
    return call(
        deviceAction("SetNTP"), [&](QXmlStreamWriter &xml) {
            xml.writeTextElement(kDevice, QStringLiteral("FromDHCP"), boolText(ntp.fromDhcp));
            // writeHost picks DNS or IPv4 per entry, so a mixed list goes out as mixed entries.
            for (const QString &server : ntp.manual)
                writeHost(xml, QStringLiteral("NTPManual"), server, true);
        },
        nullptr);
}

int OnvifSession::getHostname(OnvifHostname *out)
{
    SoapNode answer;
    const int result = call(deviceAction("GetHostname"), nullptr, &answer);
    if (result <= 0)
        return result;
    // A missing HostnameInformation gives false and an empty name, and the call still succeeds.
    out->fromDhcp = isTrue(answer.textAt(QStringLiteral("HostnameInformation/FromDHCP")));
    out->name = answer.textAt(QStringLiteral("HostnameInformation/Name"));
    return 1;
}

int OnvifSession::setHostname(const QString &name)
{
    // RFC 1123 labels, as the device's schema (xs:token) and every resolver take them.
    if (!isOnvifHostName(name))
        return fail(ONVIF_INVALID_VALUE, QStringLiteral("\"%1\" is no host name (letters, digits and '-', labels joined by '.')").arg(name));
    return call(
        deviceAction("SetHostname"), [&](QXmlStreamWriter &xml) {
            xml.writeTextElement(kDevice, QStringLiteral("Name"), name);
        },
        nullptr);
}

int OnvifSession::getNetworkProtocols(std::vector<OnvifProtocol> *out)
{
    SoapNode answer;
    const int result = call(deviceAction("GetNetworkProtocols"), nullptr, &answer);
    if (result <= 0)
        return result;
    out->clear();
    for (const SoapNode *node : answer.childrenNamed(QStringLiteral("NetworkProtocols"))) {
        if (int(out->size()) >= kMaxOnvifListItems)
            break;
        OnvifProtocol p;
        p.name = node->textAt(QStringLiteral("Name"));
        p.enabled = isTrue(node->textAt(QStringLiteral("Enabled")));
        // Ports are capped per protocol by the same limit as the list itself; a port text that is
        // not a number reads as 0.
        for (const SoapNode *port : node->childrenNamed(QStringLiteral("Port")))
            if (int(p.ports.size()) < kMaxOnvifListItems)
                p.ports.push_back(port->text.toInt());
        out->push_back(p);
    }
    return 1;
}

int OnvifSession::setNetworkProtocols(const std::vector<OnvifProtocol> &protocols)
{
    // Names are compared case-sensitively, so "http" is refused.
    static const QStringList known = {QStringLiteral("HTTP"), QStringLiteral("HTTPS"), QStringLiteral("RTSP")};
    // All protocols and ports are checked before the one request, so a single bad entry sends
    // nothing.
    for (const OnvifProtocol &p : protocols) {
        if (!known.contains(p.name))
            return fail(ONVIF_INVALID_VALUE, QStringLiteral("%1 is no protocol of HTTP, HTTPS or RTSP").arg(p.name));
        for (int port : p.ports)
            if (port < 1 || port > 65535)
                return fail(ONVIF_INVALID_VALUE, QStringLiteral("%1 is no port 1-65535").arg(port));
    }
    return call(
        deviceAction("SetNetworkProtocols"), [&](QXmlStreamWriter &xml) {
            for (const OnvifProtocol &p : protocols) {
                xml.writeStartElement(kDevice, QStringLiteral("NetworkProtocols"));
                xml.writeTextElement(kSchema, QStringLiteral("Name"), p.name);
                xml.writeTextElement(kSchema, QStringLiteral("Enabled"), boolText(p.enabled));
                for (int port : p.ports)
                    xml.writeTextElement(kSchema, QStringLiteral("Port"), QString::number(port));
                xml.writeEndElement();
            }
        },
        nullptr);
}

int OnvifSession::systemReboot(QString *message)
{
    SoapNode answer;
    const int result = call(deviceAction("SystemReboot"), nullptr, &answer);
    // The device's message is copied only on success; the result, good or bad, is returned
    // unchanged.
    if (result > 0 && message)
        *message = answer.textAt(QStringLiteral("Message"));
    return result;
}

int OnvifSession::setSystemFactoryDefault(OnvifFactoryDefault mode)
{
    return call(
        deviceAction("SetSystemFactoryDefault"), [&](QXmlStreamWriter &xml) {
            // Any mode other than Hard sends Soft.
            xml.writeTextElement(kDevice, QStringLiteral("FactoryDefault"),
                                 mode == OnvifFactoryDefault::Hard ? QStringLiteral("Hard") : QStringLiteral("Soft"));
        },
        nullptr);
}

int OnvifSession::getUsers(std::vector<OnvifUser> *out)
{
    SoapNode answer;
    const int result = call(deviceAction("GetUsers"), nullptr, &answer);
    if (result <= 0)
        return result;
    out->clear();
    for (const SoapNode *user : answer.childrenNamed(QStringLiteral("User")))
        if (int(out->size()) < kMaxOnvifListItems)
            out->push_back(OnvifUser{user->textAt(QStringLiteral("Username")), user->textAt(QStringLiteral("UserLevel"))});
    return 1;
}

int OnvifSession::setUserPassword(const QString &user, const QString &password)
{
    // The lock covers both the user list read and the SetUser built from it, so for callers
    // sharing m_mutex the level written is the one just read.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The limit counts QString characters (UTF-16 code units), so an empty password or one of 65
    // units fails before any request.
    if (password.isEmpty() || password.size() > 64)
        return fail(ONVIF_INVALID_VALUE, QStringLiteral("a password has 1 to 64 characters"));
    std::vector<OnvifUser> users;
    // Reading the users first finds the account's current level, since SetUser sends the whole
    // user and the level must be resent to stay the same.
    int result = getUsers(&users);
    if (result <= 0)
        return result;
    const auto found = std::find_if(users.begin(), users.end(), [&](const OnvifUser &u) { return u.name == user; });
    // An unknown user name ends with SDK_LOGIN_NO_USER and no SetUser request.
    if (found == users.end())
        return fail(SDK_LOGIN_NO_USER, QStringLiteral("the device has no user %1").arg(user));
    result = call(
        deviceAction("SetUser"), [&](QXmlStreamWriter &xml) {
            xml.writeStartElement(kDevice, QStringLiteral("User"));
            xml.writeTextElement(kSchema, QStringLiteral("Username"), user);
            xml.writeTextElement(kSchema, QStringLiteral("Password"), password);
            xml.writeTextElement(kSchema, QStringLiteral("UserLevel"), found->level);
            xml.writeEndElement();
        },
        nullptr);
    // The stored password changes only on success and only when the changed account is the
    // session's own; a failed change keeps the old one in use.
    if (result > 0 && user == m_user)
        m_password = password;   // the next messages prove the new one
    return result;
}

int OnvifSession::startFirmwareUpgrade(OnvifUploadTarget *out)
{
    SoapNode answer;
    const int result = call(deviceAction("StartFirmwareUpgrade"), nullptr, &answer);
    if (result <= 0)
        return result;
    OnvifUploadTarget target;
    target.uri = answer.textAt(QStringLiteral("UploadUri"));
    // Caps of 5 and 30 minutes, in milliseconds, handed to parseXsDuration for the upload delay
    // and the expected down time.
    const int capDelayMs = 5 * 60 * 1000, capDownMs = 30 * 60 * 1000;
    const QString delay = answer.textAt(QStringLiteral("UploadDelay"));
    const QString down = answer.textAt(QStringLiteral("ExpectedDownTime"));
    // An empty upload address fails; each duration fails only if present and unreadable, while a
    // missing one leaves the target's own value.
    if (target.uri.isEmpty() || (!delay.isEmpty() && !parseXsDuration(delay, capDelayMs, &target.delayMs))
        || (!down.isEmpty() && !parseXsDuration(down, capDownMs, &target.downTimeMs)))
        return fail(ONVIF_BAD_ANSWER, QStringLiteral("StartFirmwareUpgrade: no upload address, or a duration that is none"));
    *out = target;
    // out is written only on success and must not be null.
    return 1;
}
