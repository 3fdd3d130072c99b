// OnvifFace: the device management and media operations, on the device's own state.
#include "OnvifFace.h"

#include "RecordText.h"
#include "SimDevice.h"
#include "devices/records/ConfigRecords.h"
#include "devices/protocol/ResultCodes.h"
#include "devices/protocol/Proof.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

#include <tuple>

using namespace simsoap;

namespace {

// Namespace URIs converted once, at static initialisation, from simsoap's constants. Every writer
// below qualifies its elements with them.
const QString tds = QString::fromLatin1(kDevice);
const QString trt = QString::fromLatin1(kMedia);
const QString tt = QString::fromLatin1(kSchema);

QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

QString octetsText(const uint8_t o[4])
{
    return QStringLiteral("%1.%2.%3.%4").arg(o[0]).arg(o[1]).arg(o[2]).arg(o[3]);
}

// Surrounding whitespace is trimmed. out is written only when parsing succeeds and is left as it
// was otherwise.
bool readOctets(const QString &value, uint8_t out[4])
{
    uint32_t address = 0;
    if (!parseIpv4(value.trimmed().toStdString(), &address))
        return false;
    putOctets(out, address);
    return true;
}

uint32_t wordOf(const uint8_t o[4])
{
    // Big-endian packing: {192,168,1,2} gives 0xC0A80102.
    return uint32_t(o[0]) << 24 | uint32_t(o[1]) << 16 | uint32_t(o[2]) << 8 | o[3];
}

int prefixOf(const uint8_t mask[4])
{
    int bits = 0;
    for (uint32_t m = wordOf(mask); m & 0x80000000u; m <<= 1)
        ++bits;
    return bits;
}

bool isTrue(const QString &value)
{
    // Only the exact texts "true" and "1" count as true. "True", "yes" and an empty text are all
    // false.
    return value == QLatin1String("true") || value == QLatin1String("1");
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Writes a tt:DateTime, Time before Date, with unpadded numbers taken from t in whatever time spec
// it carries.
void writeDateTime(QXmlStreamWriter &xml, const QString &element, const QDateTime &t)
{
    xml.writeStartElement(tt, element);
    xml.writeStartElement(tt, QStringLiteral("Time"));
    xml.writeTextElement(tt, QStringLiteral("Hour"), QString::number(t.time().hour()));
    xml.writeTextElement(tt, QStringLiteral("Minute"), QString::number(t.time().minute()));
    xml.writeTextElement(tt, QStringLiteral("Second"), QString::number(t.time().second()));
    xml.writeEndElement();
    xml.writeStartElement(tt, QStringLiteral("Date"));
    xml.writeTextElement(tt, QStringLiteral("Year"), QString::number(t.date().year()));
    xml.writeTextElement(tt, QStringLiteral("Month"), QString::number(t.date().month()));
    xml.writeTextElement(tt, QStringLiteral("Day"), QString::number(t.date().day()));
    xml.writeEndElement();
    xml.writeEndElement();
}

void emptyResponse(QXmlStreamWriter &xml, const QString &ns, const QString &name)
{
    xml.writeEmptyElement(ns, name);
}

// The IPv4 entries of a list of tt:IPAddress / tt:NetworkHost elements; false when one is
// neither an IPv4 address nor (allowNames) a host name.
bool hostsOf(const Element &op, const QString &name, bool allowNames, std::vector<std::string> *out)
{
    // A name must start and end with a letter or digit and has 1 to 253 characters. "a" and
    // "ntp.example.org" pass, while "-ntp" and "ntp." fail.
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]{0,251}[A-Za-z0-9])?$"));
    // Stops at the first unusable entry, possibly after earlier entries were already appended. The
    // callers reply with a fault on false and do not use out.
    for (const Element *e : op.all(name)) {
        const QString type = e->textOf(QStringLiteral("Type"));
        uint8_t o[4];
        if (type == QLatin1String("IPv4") && readOctets(e->textOf(QStringLiteral("IPv4Address")), o))
            out->push_back(octetsText(o).toStdString());
        else if (allowNames && type == QLatin1String("DNS") && hostName.match(e->textOf(QStringLiteral("DNSname"))).hasMatch())
            out->push_back(e->textOf(QStringLiteral("DNSname")).toStdString());
        else
            return false;
    }
    return true;
}

}   // namespace

void OnvifFace::getSystemDateAndTime(Call &call)
{
    // Device time is host time plus m_clockOffsetMs, in UTC. With TZ fixed at UTC0, the local time
    // written below is the same value.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch() + m_device.m_clockOffsetMs, Qt::UTC);
    reply(call, answer([&](QXmlStreamWriter &xml) {
              xml.writeStartElement(tds, QStringLiteral("GetSystemDateAndTimeResponse"));
              xml.writeStartElement(tds, QStringLiteral("SystemDateAndTime"));
              xml.writeTextElement(tt, QStringLiteral("DateTimeType"), m_device.m_timeFromNtp ? QStringLiteral("NTP") : QStringLiteral("Manual"));
              xml.writeTextElement(tt, QStringLiteral("DaylightSavings"), QStringLiteral("false"));
              xml.writeStartElement(tt, QStringLiteral("TimeZone"));
              xml.writeTextElement(tt, QStringLiteral("TZ"), QStringLiteral("UTC0"));
              xml.writeEndElement();
              writeDateTime(xml, QStringLiteral("UTCDateTime"), now);
              writeDateTime(xml, QStringLiteral("LocalDateTime"), now);
              xml.writeEndElement();
              xml.writeEndElement();
          }));
}

void OnvifFace::setSystemDateAndTime(Call &call)
{
    const Element &op = call.soap.operation;
    const QString type = op.textOf(QStringLiteral("DateTimeType"));
    // Only the exact texts Manual and NTP are accepted.
    if (type != QLatin1String("Manual") && type != QLatin1String("NTP"))
        return replyFault(call, "Sender", {"ter:InvalidArgVal", "ter:InvalidDateTime"}, QStringLiteral("DateTimeType is Manual or NTP"));
    // NTP is allowed only when some server is known, either set manually or announced by DHCP.
    if (type == QLatin1String("NTP") && m_device.m_ntpServers.empty() && !m_device.m_ntpFromDhcp)
        return replyFault(call, "Sender", {"ter:InvalidArgVal", "ter:NtpServerUndefined"}, QStringLiteral("no NTP server is defined"));
    if (type == QLatin1String("Manual")) {
        const Element *utc = op.find(QStringLiteral("UTCDateTime"));
        if (!utc)
            return replyFault(call, "Sender", {"ter:InvalidArgVal", "ter:InvalidDateTime"}, QStringLiteral("a manual time needs UTCDateTime"));
        // A missing field reads as 0, which QDate and QTime reject. For example, an absent Month
        // gives an invalid date and the fault below.
        const QDate date(utc->textOf(QStringLiteral("Date/Year")).toInt(), utc->textOf(QStringLiteral("Date/Month")).toInt(),
                         utc->textOf(QStringLiteral("Date/Day")).toInt());
        const QTime time(utc->textOf(QStringLiteral("Time/Hour")).toInt(), utc->textOf(QStringLiteral("Time/Minute")).toInt(),
                         utc->textOf(QStringLiteral("Time/Second")).toInt());
        // Years are limited to 1970–2037 even when Qt would accept the date.
        if (!date.isValid() || !time.isValid() || date.year() < 1970 || date.year() > 2037)
            return replyFault(call, "Sender", {"ter:InvalidArgVal", "ter:InvalidDateTime"}, QStringLiteral("An invalid date or time was specified"));
        // Only the offset is stored. Setting the clock one hour ahead gives +3,600,000 ms, and
        // later reads add elapsed host time to it.
        m_device.m_clockOffsetMs = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch();
    }
    // Switching to NTP keeps whatever offset was set before.
    m_device.m_timeFromNtp = type == QLatin1String("NTP");
    log("ONVIF SetSystemDateAndTime " + type.toStdString() + ": the clock is " + std::to_string(m_device.m_clockOffsetMs) + " ms off the host's");
    reply(call, answer([&](QXmlStreamWriter &xml) { emptyResponse(xml, tds, QStringLiteral("SetSystemDateAndTimeResponse")); }));
}

void OnvifFace::getDeviceInformation(Call &call)
{
    const DeviceSpec &spec = m_device.m_spec;
    // An empty serial number falls back to the MAC address.
    const std::string serial = spec.serialNo.empty() ? spec.mac : spec.serialNo;
    reply(call, answer([&](QXmlStreamWriter &xml) {
              xml.writeStartElement(tds, QStringLiteral("GetDeviceInformationResponse"));
              xml.writeTextElement(tds, QStringLiteral("Manufacturer"), text(spec.vendor));
              xml.writeTextElement(tds, QStringLiteral("Model"), text(spec.model));
              xml.writeTextElement(tds, QStringLiteral("FirmwareVersion"), text(m_device.m_version));
              xml.writeTextElement(tds, QStringLiteral("SerialNumber"), text(serial));
              xml.writeTextElement(tds, QStringLiteral("HardwareId"), text(spec.hardware));
              xml.writeEndElement();
          }));
}

void OnvifFace::getServices(Call &call)
{
    // HTTPS addresses are advertised whenever an HTTPS port is set, whatever the connection this
    // call came in on.
    const bool https = m_device.m_httpsPort != 0;
    const QString device = text(serviceUrl(https));
    QString media = device;
    // The media address is derived by renaming the path, which works because serviceUrl always
    // ends in the device service path.
    media.replace(QLatin1String("device_service"), QLatin1String("media_service"));
    reply(call, answer([&](QXmlStreamWriter &xml) {
              xml.writeStartElement(tds, QStringLiteral("GetServicesResponse"));
              const std::pair<QString, QString> services[] = {{tds, device}, {trt, media}};
              for (const auto &[ns, xaddr] : services) {
                  xml.writeStartElement(tds, QStringLiteral("Service"));
                  xml.writeTextElement(tds, QStringLiteral("Namespace"), ns);
                  xml.writeTextElement(tds, QStringLiteral("XAddr"), xaddr);
                  xml.writeStartElement(tds, QStringLiteral("Version"));
                  xml.writeTextElement(tt, QStringLiteral("Major"), QStringLiteral("2"));
                  // Every service reports version 2.60.
                  xml.writeTextElement(tt, QStringLiteral("Minor"), QStringLiteral("60"));
                  xml.writeEndElement();
                  xml.writeEndElement();
              }
              xml.writeEndElement();
          }));
}

void OnvifFace::getCapabilities(Call &call)
{
    const bool https = m_device.m_httpsPort != 0;
    // Same addresses as GetServices. All capability flags below are constants, except the
    // addresses.
    const QString device = text(serviceUrl(https));
    QString media = device;
    media.replace(QLatin1String("device_service"), QLatin1String("media_service"));
    reply(call, answer([&](QXmlStreamWriter &xml) {
              xml.writeStartElement(tds, QStringLiteral("GetCapabilitiesResponse"));
              xml.writeStartElement(tds, QStringLiteral("Capabilities"));
              xml.writeStartElement(tt, QStringLiteral("Device"));
              xml.writeTextElement(tt, QStringLiteral("XAddr"), device);
              xml.writeStartElement(tt, QStringLiteral("Network"));
              xml.writeTextElement(tt, QStringLiteral("IPFilter"), QStringLiteral("false"));
              xml.writeTextElement(tt, QStringLiteral("ZeroConfiguration"), QStringLiteral("false"));
              xml.writeTextElement(tt, QStringLiteral("IPVersion6"), QStringLiteral("false"));
              xml.writeTextElement(tt, QStringLiteral("DynDNS"), QStringLiteral("false"));
              xml.writeEndElement();
              xml.writeStartElement(tt, QStringLiteral("System"));
              xml.writeTextElement(tt, QStringLiteral("DiscoveryResolve"), QStringLiteral("false"));
              xml.writeTextElement(tt, QStringLiteral("DiscoveryBye"), QStringLiteral("false"));
              xml.writeTextElement(tt, QStringLiteral("RemoteDiscovery"), QStringLiteral("false"));
              xml.writeTextElement(tt, QStringLiteral("SystemBackup"), QStringLiteral("false"));
              xml.writeTextElement(tt, QStringLiteral("SystemLogging"), QStringLiteral("false"));
              xml.writeTextElement(tt, QStringLiteral("FirmwareUpgrade"), QStringLiteral("true"));
              xml.writeEndElement();
              xml.writeEndElement();
              xml.writeStartElement(tt, QStringLiteral("Media"));
              xml.writeTextElement(tt, QStringLiteral("XAddr"), media);
              xml.writeStartElement(tt, QStringLiteral("StreamingCapabilities"));
              xml.writeTextElement(tt, QStringLiteral("RTPMulticast"), QStringLiteral("false"));
              xml.writeTextElement(tt, QStringLiteral("RTP_TCP"), QStringLiteral("true"));
              xml.writeTextElement(tt, QStringLiteral("RTP_RTSP_TCP"), QStringLiteral("true"));
              xml.writeEndElement();
              xml.writeEndElement();
              xml.writeEndElement();
              xml.writeEndElement();
          }));
}

void OnvifFace::getScopes(Call &call)
{
    const DeviceSpec &spec = m_device.m_spec;
    // Name and model are percent-encoded, so a host name "Cam 1" becomes ".../name/Cam%201".
    const QStringList scopes = {
        QStringLiteral("onvif://www.onvif.org/Profile/Streaming"),
        QStringLiteral("onvif://www.onvif.org/type/video_encoder"),
        QStringLiteral("onvif://www.onvif.org/name/") + QString::fromUtf8(QUrl::toPercentEncoding(text(m_device.hostName()))),
        QStringLiteral("onvif://www.onvif.org/hardware/") + QString::fromUtf8(QUrl::toPercentEncoding(text(spec.model))),
    };
    reply(call, answer([&](QXmlStreamWriter &xml) {
              xml.writeStartElement(tds, QStringLiteral("GetScopesResponse"));
              for (const QString &scope : scopes) {
                  xml.writeStartElement(tds, QStringLiteral("Scopes"));
                  xml.writeTextElement(tt, QStringLiteral("ScopeDef"), QStringLiteral("Fixed"));
                  xml.writeTextElement(tt, QStringLiteral("ScopeItem"), scope);
                  xml.writeEndElement();
              }
              xml.writeEndElement();
          }));
}

void OnvifFace::getNetworkInterfaces(Call &call)
{
    const NET_COMMON_CONFIG &net = m_device.m_net;
    reply(call, answer([&](QXmlStreamWriter &xml) {
              xml.writeStartElement(tds, QStringLiteral("GetNetworkInterfacesResponse"));
              xml.writeStartElement(tds, QStringLiteral("NetworkInterfaces"));
              // The single interface has the fixed token eth0, the only token SetNetworkInterfaces
              // accepts.
              xml.writeAttribute(QStringLiteral("token"), QStringLiteral("eth0"));
              xml.writeTextElement(tt, QStringLiteral("Enabled"), QStringLiteral("true"));
              xml.writeStartElement(tt, QStringLiteral("Info"));
              xml.writeTextElement(tt, QStringLiteral("Name"), QStringLiteral("eth0"));
              xml.writeTextElement(tt, QStringLiteral("HwAddress"), text(m_device.m_spec.mac));
              xml.writeTextElement(tt, QStringLiteral("MTU"), QStringLiteral("1500"));
              xml.writeEndElement();
              xml.writeStartElement(tt, QStringLiteral("IPv4"));
              xml.writeTextElement(tt, QStringLiteral("Enabled"), QStringLiteral("true"));
              xml.writeStartElement(tt, QStringLiteral("Config"));
              // The element is FromDHCP or Manual depending on m_wiredDhcp, and holds the current
              // address either way.
              xml.writeStartElement(tt, m_device.m_wiredDhcp ? QStringLiteral("FromDHCP") : QStringLiteral("Manual"));
              xml.writeTextElement(tt, QStringLiteral("Address"), octetsText(net.HostIP));
              // The mask is reported as a prefix length through prefixOf.
              xml.writeTextElement(tt, QStringLiteral("PrefixLength"), QString::number(prefixOf(net.Submask)));
              xml.writeEndElement();
              xml.writeTextElement(tt, QStringLiteral("DHCP"), boolText(m_device.m_wiredDhcp));
              xml.writeEndElement();
              xml.writeEndElement();
              xml.writeEndElement();
              xml.writeEndElement();
          }));
}

void OnvifFace::setNetworkInterfaces(Call &call)
{
    const Element &op = call.soap.operation;
    // Any token other than eth0 is refused before the body is looked at.
    if (op.textOf(QStringLiteral("InterfaceToken")) != QLatin1String("eth0"))
        return replyFault(call, "Sender", {"ter:InvalidArgVal", "ter:InvalidNetworkInterface"},
                          QStringLiteral("The supplied network interface token does not exist"));
    const Element *ipv4 = op.path(QStringLiteral("NetworkInterface/IPv4"));
    // A request without an IPv4 part changes nothing and still reports success.
    if (!ipv4)
        return reply(call, answer([&](QXmlStreamWriter &xml) {
                         xml.writeStartElement(tds, QStringLiteral("SetNetworkInterfacesResponse"));
                         xml.writeTextElement(tds, QStringLiteral("RebootNeeded"), QStringLiteral("false"));
                         xml.writeEndElement();
                     }));
    // Starts from a pending configuration if there is one, so successive Set calls build on each
    // other instead of undoing one another.
    NET_COMMON_CONFIG wanted = m_device.m_pendingNet ? m_device.m_nextNet : m_device.m_net;
    const bool dhcp = isTrue(ipv4->textOf(QStringLiteral("DHCP")));
    const Element *manual = ipv4->find(QStringLiteral("Manual"));
    // A Manual block sets the address even when DHCP is true as well. The DHCP flag is stored
    // separately below.
    if (manual) {
        const int prefix = manual->textOf(QStringLiteral("PrefixLength")).toInt();
        // The prefix must be 1–32. Text that is not a number gives 0 and is refused.
        if (!readOctets(manual->textOf(QStringLiteral("Address")), wanted.HostIP) || prefix < 1 || prefix > 32)
            return replyFault(call, "Sender", {"ter:InvalidArgVal", "ter:InvalidIPv4Address"},
                              QStringLiteral("The suggested IPv4 address is invalid"));
        // For prefix 24, 0xffffffff >> 24 is 0xff, and inverted that is 0xffffff00, i.e.
        // 255.255.255.0. 32 is handled apart because shifting a 32-bit value by 32 is undefined.
        putOctets(wanted.Submask, prefix == 32 ? 0xffffffffu : ~(0xffffffffu >> prefix));
    } else if (!dhcp) {
        return replyFault(call, "Sender", {"ter:InvalidArgVal", "ter:InvalidIPv4Address"},
                          QStringLiteral("a manual configuration needs an address"));
    }
    bool moved = false;
    // SDK_ERR_GENERIC is the only result treated as a refusal. Every other result counts as
    // accepted.
    const int result = m_device.changeNetwork(wanted, &moved);
    if (result == SDK_ERR_GENERIC)
        return replyFault(call, "Sender", {"ter:InvalidArgVal", "ter:InvalidIPv4Address"},
                          QStringLiteral("The device cannot take this address"));
    // The DHCP flag changes only once the network change was accepted.
    m_device.m_wiredDhcp = dhcp;
    reply(call, answer([&](QXmlStreamWriter &xml) {
              xml.writeStartElement(tds, QStringLiteral("SetNetworkInterfacesResponse"));
              // RebootNeeded is true only when changeNetwork reports that the change was saved for
              // after a restart.
              xml.writeTextElement(tds, QStringLiteral("RebootNeeded"), boolText(result == SDK_SAVED_RESTART_NEEDED));
              xml.writeEndElement();
          }));
}

void OnvifFace::getNetworkDefaultGateway(Call &call)
{
    reply(call, answer([&](QXmlStreamWriter &xml) {
              xml.writeStartElement(tds, QStringLiteral("GetNetworkDefaultGatewayResponse"));
              xml.writeStartElement(tds, QStringLiteral("NetworkGateway"));
              xml.writeTextElement(tt, QStringLiteral("IPv4Address"), octetsText(m_device.m_net.Gateway));
              xml.writeEndElement();
              xml.writeEndElement();
          }));
}

void OnvifFace::setNetworkDefaultGateway(Call &call)
{
    const auto gateways = call.soap.operation.all(QStringLiteral("IPv4Address"));
    NET_COMMON_CONFIG wanted = m_device.m_pendingNet ? m_device.m_nextNet : m_device.m_net;
    // Exactly one gateway address is accepted. None or several is an invalid gateway.
    if (gateways.size() != 1 || !readOctets(gateways.front()->text, wanted.Gateway))
        return replyFault(call, "Sender", {"ter:InvalidArgVal", "ter:InvalidGatewayAddress"},
                          QStringLiteral("The supplied gateway address was invalid"));
    bool moved = false;
    if (m_device.changeNetwork(wanted, &moved) == SDK_ERR_GENERIC)
        return replyFault(call, "Sender", {"ter:InvalidArgVal", "ter:InvalidGatewayAddress"},
                          QStringLiteral("The supplied gateway address was invalid"));
    reply(call, answer([&](QXmlStreamWriter &xml) { emptyResponse(xml, tds, QStringLiteral("SetNetworkDefaultGatewayResponse")); }));
}

void OnvifFace::getDns(Call &call)
{
    CONFIG_DNS dns{};
    // Copies the stored DNS record into a zeroed struct. A short record leaves the rest zero, and
    // a long one is cut to the struct's size.
    const QByteArray record = m_device.m_records[CMD_DNS];
    memcpy(&dns, record.constData(), std::min(sizeof dns, size_t(record.size())));
    reply(call, answer([&](QXmlStreamWriter &xml) {
              xml.writeStartElement(tds, QStringLiteral("GetDNSResponse"));
              xml.writeStartElement(tds, QStringLiteral("DNSInformation"));
              xml.writeTextElement(tt, QStringLiteral("FromDHCP"), boolText(m_device.m_dnsFromDhcp));
              for (const uint8_t *server : {dns.PrimaryDNS, dns.SecondaryDNS}) {
                  // An all-zero address means no server in that slot, and it is left out of the
                  // answer.
                  if (wordOf(server) == 0)
                      continue;
                  // Servers are listed as DNSFromDHCP or DNSManual to match the FromDHCP flag.
                  xml.writeStartElement(tt, m_device.m_dnsFromDhcp ? QStringLiteral("DNSFromDHCP") : QStringLiteral("DNSManual"));
                  xml.writeTextElement(tt, QStringLiteral("Type"), QStringLiteral("IPv4"));
                  xml.writeTextElement(tt, QStringLiteral("IPv4Address"), octetsText(server));
                  xml.writeEndElement();
              }
              xml.writeEndElement();
              xml.writeEndElement();
          }));
}

void OnvifFace::setDns(Call &call)
{
    const Element &op = call.soap.operation;
    std::vector<std::string> servers;
    // DNS names are not accepted here, and more than two addresses is a fault.
    if (!hostsOf(op, QStringLiteral("DNSManual"), false, &servers) || servers.size() > 2)
        return replyFault(call, "Sender", {"ter:InvalidArgVal", "ter:InvalidIPv4Address"},
                          QStringLiteral("DNSManual takes at most two IPv4 addresses"));
    const bool fromDhcp = isTrue(op.textOf(QStringLiteral("FromDHCP")));
    CONFIG_DNS dns{};
    const QByteArray old = m_device.m_records[CMD_DNS];
    memcpy(&dns, old.constData(), std::min(sizeof dns, size_t(old.size())));
    // With FromDHCP true and no manual servers, the stored addresses are kept. Otherwise both
    // slots are rewritten, and a missing second server becomes 0, which getDns then omits.
    if (!fromDhcp || !servers.empty()) {
        uint32_t word = 0;
        putOctets(dns.PrimaryDNS, servers.size() > 0 && parseIpv4(servers[0], &word) ? word : 0);
        putOctets(dns.SecondaryDNS, servers.size() > 1 && parseIpv4(servers[1], &word) ? word : 0);
    }
    // The whole record is rewritten at the struct's size, so any extra bytes from an older, longer
    // record are dropped.
    m_device.m_records[CMD_DNS] = QByteArray(reinterpret_cast<const char *>(&dns), sizeof dns);
    m_device.m_dnsFromDhcp = fromDhcp;
    log("ONVIF SetDNS: " + std::to_string(servers.size()) + " servers" + (fromDhcp ? " (from DHCP)" : ""));
    reply(call, answer([&](QXmlStreamWriter &xml) { emptyResponse(xml, tds, QStringLiteral("SetDNSResponse")); }));
}

void OnvifFace::getNtp(Call &call)
{
    reply(call, answer([&](QXmlStreamWriter &xml) {
              xml.writeStartElement(tds, QStringLiteral("GetNTPResponse"));
              xml.writeStartElement(tds, QStringLiteral("NTPInformation"));
              xml.writeTextElement(tt, QStringLiteral("FromDHCP"), boolText(m_device.m_ntpFromDhcp));
              for (const std::string &server : m_device.m_ntpServers) {
                  uint32_t word = 0;
                  const bool address = parseIpv4(server, &word);
                  xml.writeStartElement(tt, QStringLiteral("NTPManual"));
                  // Each stored server is reported as IPv4 when it parses as an address, otherwise
                  // as a DNS name.
                  xml.writeTextElement(tt, QStringLiteral("Type"), address ? QStringLiteral("IPv4") : QStringLiteral("DNS"));
                  xml.writeTextElement(tt, address ? QStringLiteral("IPv4Address") : QStringLiteral("DNSname"), text(server));
                  xml.writeEndElement();
              }
              xml.writeEndElement();
              xml.writeEndElement();
          }));
}

void OnvifFace::setNtp(Call &call)
{
    const Element &op = call.soap.operation;
    std::vector<std::string> servers;
    // Up to four entries, each an IPv4 address or a host name.
    if (!hostsOf(op, QStringLiteral("NTPManual"), true, &servers) || servers.size() > 4)
        return replyFault(call, "Sender", {"ter:InvalidArgVal", "ter:InvalidIPv4Address"},
                          QStringLiteral("NTPManual takes at most four addresses or host names"));
    m_device.m_ntpFromDhcp = isTrue(op.textOf(QStringLiteral("FromDHCP")));
    // The list is replaced whole. An empty NTPManual list clears every manual server.
    m_device.m_ntpServers = servers;
    log("ONVIF SetNTP: " + std::to_string(servers.size()) + " servers");
    reply(call, answer([&](QXmlStreamWriter &xml) { emptyResponse(xml, tds, QStringLiteral("SetNTPResponse")); }));
}

void OnvifFace::getHostname(Call &call)
{
    reply(call, answer([&](QXmlStreamWriter &xml) {
              xml.writeStartElement(tds, QStringLiteral("GetHostnameResponse"));
              xml.writeStartElement(tds, QStringLiteral("HostnameInformation"));
              // The host name is always reported as manually set.
              xml.writeTextElement(tt, QStringLiteral("FromDHCP"), QStringLiteral("false"));
              xml.writeTextElement(tt, QStringLiteral("Name"), text(m_device.hostName()));
              xml.writeEndElement();
              xml.writeEndElement();
          }));
}

void OnvifFace::setHostname(Call &call)
{
    // One label-like name of 1 to 63 characters, starting and ending with a letter or digit. Dots
    // and hyphens are allowed inside.
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]{0,61}[A-Za-z0-9])?$"));
    const QString name = call.soap.operation.textOf(QStringLiteral("Name"));
    if (!form.match(name).hasMatch())
        return replyFault(call, "Sender", {"ter:InvalidArgVal", "ter:InvalidHostname"},
                          QStringLiteral("The requested hostname cannot be accepted by the device"));
    // Builds on a pending configuration if there is one, like the other network setters.
    NET_COMMON_CONFIG wanted = m_device.m_pendingNet ? m_device.m_nextNet : m_device.m_net;
    setText(wanted.HostName, name.toStdString());
    bool moved = false;
    m_device.changeNetwork(wanted, &moved);
    reply(call, answer([&](QXmlStreamWriter &xml) { emptyResponse(xml, tds, QStringLiteral("SetHostnameResponse")); }));
}

void OnvifFace::getNetworkProtocols(Call &call)
{
    // HTTPS counts as enabled only with a nonzero port. A Port element is written only for enabled
    // protocols.
    const std::tuple<const char *, bool, int> protocols[] = {
        {"HTTP", true, m_device.m_net.HttpPort},
        {"HTTPS", m_device.m_httpsPort != 0, m_device.m_httpsPort},
        {"RTSP", true, m_device.m_rtspPort}};
    reply(call, answer([&](QXmlStreamWriter &xml) {
              xml.writeStartElement(tds, QStringLiteral("GetNetworkProtocolsResponse"));
              for (const auto &[name, enabled, port] : protocols) {
                  xml.writeStartElement(tds, QStringLiteral("NetworkProtocols"));
                  xml.writeTextElement(tt, QStringLiteral("Name"), QLatin1String(name));
                  xml.writeTextElement(tt, QStringLiteral("Enabled"), boolText(enabled));
                  if (enabled)
                      xml.writeTextElement(tt, QStringLiteral("Port"), QString::number(port));
                  xml.writeEndElement();
              }
              xml.writeEndElement();
          }));
}

void OnvifFace::setNetworkProtocols(Call &call)
{
    // Protocols not named in the request keep their current ports.
    int http = m_device.m_net.HttpPort, https = m_device.m_httpsPort, rtsp = m_device.m_rtspPort;
    for (const Element *p : call.soap.operation.all(QStringLiteral("NetworkProtocols"))) {
        const QString name = p->textOf(QStringLiteral("Name"));
        const bool enabled = isTrue(p->textOf(QStringLiteral("Enabled")));
        const auto ports = p->all(QStringLiteral("Port"));
        // More than one Port element makes ok false and leads to the fault below. A single port
        // must parse as an integer.
        bool ok = ports.size() <= 1;
        const int port = ports.empty() ? 0 : ports.front()->text.toInt(&ok);
        // A disabled protocol without a port passes, because the range is checked only when the
        // protocol is enabled.
        if (!ok || (enabled && (port < 1 || port > 65535)))
            return replyFault(call, "Sender", {"ter:InvalidArgVal", "ter:PortAlreadyInUse"}, QStringLiteral("a port is 1-65535"));
        if (name == QLatin1String("HTTP")) {
            if (!enabled)
                return replyFault(call, "Sender", {"ter:InvalidArgVal", "ter:ServiceNotSupported"},
                                  QStringLiteral("HTTP carries this very service and stays on"));
            http = port;
        } else if (name == QLatin1String("HTTPS")) {
            // Disabling HTTPS or RTSP stores port 0, the value the getters read as off.
            https = enabled ? port : 0;
        } else if (name == QLatin1String("RTSP")) {
            rtsp = enabled ? port : 0;
        } else {
            return replyFault(call, "Sender", {"ter:InvalidArgVal", "ter:ServiceNotSupported"},
                              QStringLiteral("The supplied network service is not supported: %1").arg(name));
        }
    }
    // HTTP and HTTPS may not share a port. With HTTPS off, at 0, the check does not apply.
    if (https != 0 && https == http)
        return replyFault(call, "Sender", {"ter:InvalidArgVal", "ter:PortAlreadyInUse"}, QStringLiteral("HTTP and HTTPS share a port"));
    std::string error;
    // The HTTP and HTTPS ports are applied by the device, which may refuse them. The RTSP port
    // changes only after that succeeds.
    if (!m_device.changeOnvifPorts(http, https, &error))
        return replyFault(call, "Sender", {"ter:InvalidArgVal", "ter:PortAlreadyInUse"},
                          QStringLiteral("The selected port is already in use: %1").arg(text(error)));
    m_device.m_rtspPort = rtsp;
    reply(call, answer([&](QXmlStreamWriter &xml) { emptyResponse(xml, tds, QStringLiteral("SetNetworkProtocolsResponse")); }));
}

void OnvifFace::systemReboot(Call &call)
{
    reply(call, answer([&](QXmlStreamWriter &xml) {
              xml.writeStartElement(tds, QStringLiteral("SystemRebootResponse"));
              xml.writeTextElement(tds, QStringLiteral("Message"), QStringLiteral("Rebooting in 1 second"));
              xml.writeEndElement();
          }));
    // The answer leaves first (after slowMs when that fault is set).
    SimDevice *device = &m_device;
    // The restart is scheduled 100 ms after the slowMs reply delay. With slowMs at 250, for
    // example, the device restarts after 350 ms.
    m_loop.after(m_device.m_spec.faults.slowMs + 100, [device] { device->restart("ONVIF SystemReboot"); });
}

void OnvifFace::setSystemFactoryDefault(Call &call)
{
    const QString mode = call.soap.operation.textOf(QStringLiteral("FactoryDefault"));
    if (mode != QLatin1String("Soft") && mode != QLatin1String("Hard"))
        return replyFault(call, "Sender", {"ter:InvalidArgVal"}, QStringLiteral("FactoryDefault is Hard or Soft"));
    reply(call, answer([&](QXmlStreamWriter &xml) { emptyResponse(xml, tds, QStringLiteral("SetSystemFactoryDefaultResponse")); }));
    SimDevice *device = &m_device;
    const bool hard = mode == QLatin1String("Hard");
    // The reset runs before the restart, in the same delayed callback, after the reply has gone
    // out.
    m_loop.after(m_device.m_spec.faults.slowMs + 100, [device, hard] {
        device->factoryReset(hard);
        device->restart(hard ? "ONVIF hard factory default" : "ONVIF soft factory default");
    });
}

void OnvifFace::getUsers(Call &call)
{
    reply(call, answer([&](QXmlStreamWriter &xml) {
              xml.writeStartElement(tds, QStringLiteral("GetUsersResponse"));
              for (const auto &u : m_device.m_users) {
                  xml.writeStartElement(tds, QStringLiteral("User"));
                  xml.writeTextElement(tt, QStringLiteral("Username"), text(u.account.name));
                  xml.writeTextElement(tt, QStringLiteral("UserLevel"),
                                       isAdministrator(text(u.account.name)) ? QStringLiteral("Administrator") : QStringLiteral("User"));
                  xml.writeEndElement();
              }
              xml.writeEndElement();
          }));
}

void OnvifFace::setUser(Call &call)
{
    const auto users = call.soap.operation.all(QStringLiteral("User"));
    // Every entry is checked before any password changes, so one bad entry leaves all passwords as
    // they were.
    for (const Element *user : users) {
        const std::string name = user->textOf(QStringLiteral("Username")).toStdString();
        const QString password = user->textOf(QStringLiteral("Password"));
        if (std::none_of(m_device.m_users.begin(), m_device.m_users.end(), [&](const auto &u) { return u.account.name == name; }))
            return replyFault(call, "Sender", {"ter:InvalidArgVal", "ter:UsernameMissing"}, QStringLiteral("Username not recognized"));
        // Length is counted in QString units, and an empty password is refused.
        if (password.isEmpty() || password.size() > 63)
            return replyFault(call, "Sender", {"ter:OperationProhibited", "ter:PasswordTooLong"}, QStringLiteral("The password has 1 to 63 characters"));
    }
    for (const Element *user : users) {
        const std::string name = user->textOf(QStringLiteral("Username")).toStdString();
        for (auto &u : m_device.m_users)
            if (u.account.name == name) {
                u.account.password = user->textOf(QStringLiteral("Password")).toStdString();
                // The protocol's keys are derived again from the new password, so both faces
                // accept the same credentials.
                m_device.m_keys.prepare(u.account.password, u.kdf);   // the protocol's keys follow
                log("ONVIF SetUser " + name + ": password changed");
            }
    }
    reply(call, answer([&](QXmlStreamWriter &xml) { emptyResponse(xml, tds, QStringLiteral("SetUserResponse")); }));
}

void OnvifFace::startFirmwareUpgrade(Call &call)
{
    // Same busy condition as onHead and answerUpload. Here it is reported as a SOAP fault.
    if (m_device.m_burning || m_device.m_uploadSession != 0)
        return replyFault(call, "Receiver", {"ter:Action"}, QStringLiteral("another upgrade is under way"));
    // 12 random bytes give 24 hex characters after the firmware prefix. The full path is the key
    // onHead looks up.
    const std::string path = std::string("/onvif/firmware/") + proto::randomBytes(12).toHex().toStdString();
    const auto now = EventLoop::Clock::now();
    for (auto it = m_uploadTokens.begin(); it != m_uploadTokens.end();)
        it = now - it->second > std::chrono::minutes(5) ? m_uploadTokens.erase(it) : std::next(it);
    if (m_uploadTokens.size() >= 16)
        m_uploadTokens.erase(m_uploadTokens.begin());
    m_uploadTokens[path] = now;
    const DeviceSpec &spec = m_device.m_spec;
    // Rounds the total up to whole seconds. Burn 3000 + linger 500 + reboot 2000 = 5500 ms gives
    // (5500+999)/1000 = 6.
    const int downSeconds = (spec.burnMs + spec.statusLingerMs + spec.rebootMs + 999) / 1000;
    // Keeps the scheme, host and port of the service address, cut before "/onvif/". The scheme and
    // port follow the connection the call came in on.
    const std::string uri = serviceUrl(call.tls).substr(0, serviceUrl(call.tls).find("/onvif/")) + path;
    reply(call, answer([&](QXmlStreamWriter &xml) {
              xml.writeStartElement(tds, QStringLiteral("StartFirmwareUpgradeResponse"));
              xml.writeTextElement(tds, QStringLiteral("UploadUri"), text(uri));
              // uploadDelayMs 1500 gives "PT1.5S", and 2000 gives "PT2S".
              xml.writeTextElement(tds, QStringLiteral("UploadDelay"), QStringLiteral("PT%1S").arg(double(spec.onvif.uploadDelayMs) / 1000));
              xml.writeTextElement(tds, QStringLiteral("ExpectedDownTime"), QStringLiteral("PT%1S").arg(downSeconds));
              xml.writeEndElement();
          }));
}

namespace {

struct SimProfile {
    const char *token, *name;
    int width, height;
};
// The two fixed profiles. Their tokens are the only ones GetProfile, GetStreamUri and
// GetSnapshotUri accept.
const SimProfile kProfiles[] = {{"profile_1", "MainStream", 1920, 1080}, {"profile_2", "SubStream", 640, 360}};

// Returns null for any unknown token, which the callers turn into a NoProfile fault.
const SimProfile *profileOf(const QString &token)
{
    for (const SimProfile &p : kProfiles)
        if (token == QLatin1String(p.token))
            return &p;
    return nullptr;
}

// GetStreamUri's and GetSnapshotUri's answer: a tt:MediaUri valid until further notice.
QByteArray mediaUriAnswer(const QString &response, const QString &uri)
{
    return answer([&](QXmlStreamWriter &xml) {
        xml.writeStartElement(trt, response);
        xml.writeStartElement(trt, QStringLiteral("MediaUri"));
        xml.writeTextElement(tt, QStringLiteral("Uri"), uri);
        xml.writeTextElement(tt, QStringLiteral("InvalidAfterConnect"), QStringLiteral("false"));
        xml.writeTextElement(tt, QStringLiteral("InvalidAfterReboot"), QStringLiteral("false"));
        xml.writeTextElement(tt, QStringLiteral("Timeout"), QStringLiteral("PT0S"));
        xml.writeEndElement();
        xml.writeEndElement();
    });
}

// A tt:Profile as element (Profiles in GetProfiles, Profile in GetProfile).
void writeProfile(QXmlStreamWriter &xml, const QString &element, const SimProfile &p)
{
    xml.writeStartElement(trt, element);
    xml.writeAttribute(QStringLiteral("token"), QLatin1String(p.token));
    xml.writeAttribute(QStringLiteral("fixed"), QStringLiteral("true"));
    xml.writeTextElement(tt, QStringLiteral("Name"), QLatin1String(p.name));
    xml.writeStartElement(tt, QStringLiteral("VideoEncoderConfiguration"));
    // The encoder token is the profile token with the prefix "encoder_", for example
    // "encoder_profile_1".
    xml.writeAttribute(QStringLiteral("token"), QStringLiteral("encoder_") + QLatin1String(p.token));
    xml.writeTextElement(tt, QStringLiteral("Name"), QLatin1String(p.name));
    xml.writeTextElement(tt, QStringLiteral("UseCount"), QStringLiteral("1"));
    xml.writeTextElement(tt, QStringLiteral("Encoding"), QStringLiteral("H264"));
    xml.writeStartElement(tt, QStringLiteral("Resolution"));
    xml.writeTextElement(tt, QStringLiteral("Width"), QString::number(p.width));
    xml.writeTextElement(tt, QStringLiteral("Height"), QString::number(p.height));
    xml.writeEndElement();
    xml.writeTextElement(tt, QStringLiteral("Quality"), QStringLiteral("4"));
    xml.writeStartElement(tt, QStringLiteral("RateControl"));
    xml.writeTextElement(tt, QStringLiteral("FrameRateLimit"), QStringLiteral("25"));
    xml.writeTextElement(tt, QStringLiteral("EncodingInterval"), QStringLiteral("1"));
    xml.writeTextElement(tt, QStringLiteral("BitrateLimit"), QStringLiteral("4096"));
    xml.writeEndElement();
    xml.writeStartElement(tt, QStringLiteral("H264"));
    xml.writeTextElement(tt, QStringLiteral("GovLength"), QStringLiteral("50"));
    xml.writeTextElement(tt, QStringLiteral("H264Profile"), QStringLiteral("Main"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
}

}   // namespace

void OnvifFace::getProfiles(Call &call)
{
    reply(call, answer([&](QXmlStreamWriter &xml) {
              xml.writeStartElement(trt, QStringLiteral("GetProfilesResponse"));
              for (const SimProfile &p : kProfiles)
                  writeProfile(xml, QStringLiteral("Profiles"), p);
              xml.writeEndElement();
          }));
}

void OnvifFace::getProfile(Call &call)
{
    const SimProfile *profile = profileOf(call.soap.operation.textOf(QStringLiteral("ProfileToken")));
    if (!profile)
        return replyFault(call, "Sender", {"ter:InvalidArgVal", "ter:NoProfile"}, QStringLiteral("The requested profile token does not exist"));
    reply(call, answer([&](QXmlStreamWriter &xml) {
              xml.writeStartElement(trt, QStringLiteral("GetProfileResponse"));
              writeProfile(xml, QStringLiteral("Profile"), *profile);
              xml.writeEndElement();
          }));
}

void OnvifFace::getStreamUri(Call &call)
{
    const QString token = call.soap.operation.textOf(QStringLiteral("ProfileToken"));
    if (!profileOf(token))
        return replyFault(call, "Sender", {"ter:InvalidArgVal", "ter:NoProfile"}, QStringLiteral("The requested profile token does not exist"));
    const QString uri = QStringLiteral("rtsp://%1:%2/%3").arg(text(m_device.who())).arg(m_device.m_rtspPort).arg(token);
    reply(call, mediaUriAnswer(QStringLiteral("GetStreamUriResponse"), uri));
}

void OnvifFace::getSnapshotUri(Call &call)
{
    const QString token = call.soap.operation.textOf(QStringLiteral("ProfileToken"));
    if (!profileOf(token))
        return replyFault(call, "Sender", {"ter:InvalidArgVal", "ter:NoProfile"}, QStringLiteral("The requested profile token does not exist"));
    const std::string service = serviceUrl(call.tls);
    // Gives, for example, ".../onvif/snapshot/profile_1.jpg". onHead accepts it by prefix, and
    // answerSnapshot serves the same image for any name.
    const QString uri = text(service.substr(0, service.find("/onvif/"))) + QStringLiteral("/onvif/snapshot/") + token + QStringLiteral(".jpg");
    reply(call, mediaUriAnswer(QStringLiteral("GetSnapshotUriResponse"), uri));
}
