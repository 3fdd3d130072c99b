// OnvifSession: the network panel's settings read in one go, and written back where they differ.
#include "devices/onvif/OnvifSession.h"

#include "devices/sdk/DeviceSdk.h"

namespace {

int portOf(const std::vector<OnvifProtocol> &protocols, const QString &name)
{
    // Returns the first port of the first enabled entry with that name. A disabled, absent or
    // portless protocol gives 0.
    for (const OnvifProtocol &p : protocols)
        if (p.name == name && p.enabled && !p.ports.empty())
            return p.ports.front();
    return 0;
}

}   // namespace

int OnvifSession::readNetworkSettings(OnvifNetworkSettings *out)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    OnvifNetworkSettings settings;
    std::vector<OnvifNetworkInterface> interfaces;
    int result = getNetworkInterfaces(&interfaces);
    if (result <= 0)
        return result;
    // The interface that is on and has an address; else the first.
    const OnvifNetworkInterface *chosen = nullptr;
    // Takes the first interface, and replaces it only with an enabled one while the current pick
    // is disabled. For example, [eth0 off, eth1 on, eth2 on] picks eth1.
    for (const OnvifNetworkInterface &i : interfaces)
        if (!chosen || (i.enabled && !chosen->enabled))
            chosen = &i;
    if (!chosen)
        return fail(ONVIF_BAD_ANSWER, QStringLiteral("the device lists no network interface"));
    settings.interfaceToken = chosen->token;
    settings.mac = chosen->mac;
    settings.dhcp = chosen->dhcp;
    // Under DHCP the leased address is shown when there is one. Otherwise the configured one is
    // used.
    settings.address = chosen->dhcp && !chosen->dhcpAddress.isEmpty() ? chosen->dhcpAddress : chosen->address;
    settings.mask = maskOfPrefix(chosen->prefixLength);
    QStringList gateways;
    if ((result = getNetworkDefaultGateway(&gateways)) <= 0)
        return result;
    // value(0) gives an empty gateway when the device lists none.
    settings.gateway = gateways.value(0);
    std::vector<OnvifProtocol> protocols;
    if ((result = getNetworkProtocols(&protocols)) <= 0)
        return result;
    settings.httpPort = portOf(protocols, QStringLiteral("HTTP"));
    settings.httpsPort = portOf(protocols, QStringLiteral("HTTPS"));
    settings.rtspPort = portOf(protocols, QStringLiteral("RTSP"));
    OnvifHostname hostname;
    if ((result = getHostname(&hostname)) <= 0)
        return result;
    settings.hostname = hostname.name;
    OnvifServerList dns;
    if ((result = getDns(&dns)) <= 0)
        return result;
    settings.dnsFromDhcp = dns.fromDhcp;
    settings.dns = dns.fromDhcp ? dns.fromDhcpServers : dns.manual;
    *out = settings;
    return succeed();
}

int OnvifSession::writeNetworkSettings(const OnvifNetworkSettings &wanted, const OnvifNetworkSettings &current,
                                       bool *rebootNeeded)
{
    // Only the groups that differ from current are sent, in this order: protocols, gateway, DNS,
    // hostname, and the interface address last. The first failure returns, and the writes already
    // made stay on the device.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    *rebootNeeded = false;
    const int prefix = prefixLengthOf(wanted.mask);
    // The mask only matters for a static address, so a DHCP setting passes with any mask.
    if (!wanted.dhcp && prefix < 1)
        return fail(ONVIF_INVALID_VALUE, QStringLiteral("%1 is no subnet mask").arg(wanted.mask));
    int result = 1;
    if (wanted.httpPort != current.httpPort || wanted.httpsPort != current.httpsPort
        || wanted.rtspPort != current.rtspPort) {
        std::vector<OnvifProtocol> protocols;
        const std::pair<const char *, int> ports[] = {
            {"HTTP", wanted.httpPort}, {"HTTPS", wanted.httpsPort}, {"RTSP", wanted.rtspPort}};
        // All three protocols are sent together, even when only one port changed. A port of 0
        // sends that protocol disabled, with no ports.
        for (const auto &[name, port] : ports)
            protocols.push_back(OnvifProtocol{QLatin1String(name), port > 0,
                                              port > 0 ? std::vector<int>{port} : std::vector<int>{}});
        if ((result = setNetworkProtocols(protocols)) <= 0)
            return result;
    }
    if (wanted.gateway != current.gateway && !wanted.gateway.isEmpty()
        && (result = setNetworkDefaultGateway({wanted.gateway})) <= 0)
        return result;
    if ((wanted.dns != current.dns || wanted.dnsFromDhcp != current.dnsFromDhcp)
        && (result = setDns(OnvifServerList{wanted.dnsFromDhcp, wanted.dnsFromDhcp ? QStringList() : wanted.dns, {}})) <= 0)
        return result;
    if (wanted.hostname != current.hostname && (result = setHostname(wanted.hostname)) <= 0)
        return result;
    if (wanted.dhcp != current.dhcp || wanted.address != current.address || wanted.mask != current.mask) {
        bool reboot = false;
        if ((result = setNetworkInterface(current.interfaceToken,
                                          OnvifIpv4Setting{wanted.dhcp, wanted.address, prefix}, &reboot))
            <= 0)
            return result;
        *rebootNeeded = reboot;
        // Keeps the cached interface in step with what was just written, but only when it is the
        // same interface.
        if (m_interface.token == current.interfaceToken) {
            m_interface.dhcp = wanted.dhcp;
            m_interface.address = wanted.dhcp ? QString() : wanted.address;
            m_interface.prefixLength = prefix;
        }
        // The device answers at its new address at once unless it needs a restart first.
        if (!reboot && !wanted.dhcp && wanted.address != m_service.host) {
            // The session host, the given host and the media service address all move to the new
            // address, so the next calls reach the device there.
            m_service.host = wanted.address;
            m_given.host = wanted.address;
            if (!m_mediaXaddr.isEmpty()) {
                OnvifAddress media;
                if (parseServiceUrl(m_mediaXaddr, &media)) {
                    media.host = wanted.address;
                    m_mediaXaddr = media.serviceUrl();
                }
            }
        }
    }
    // A new HTTP port moves the device service too (the https one stays where it is).
    if (!m_service.https && wanted.httpPort > 0 && wanted.httpPort != current.httpPort
        && current.httpPort == m_service.port) {
        m_service.port = uint16_t(wanted.httpPort);
        m_given.port = m_service.port;
    }
    return succeed();
}
