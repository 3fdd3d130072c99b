/*
 * Reads and writes an ONVIF device's manual DNS servers, NTP servers and host name through the
 * row's session. The read runs its three queries in turn and stops at the first result of zero or
 * less. The write first runs refusedValue over every wanted value, so nothing is sent when one
 * fails. It then sends only the groups that differ from current, stopping at the first failure.
 * Both refresh the row after talking to the device, whatever the outcome.
 */
#include "network/settings/OnvifAdvanced.h"

#include "devices/onvif/OnvifErrors.h"

namespace {

// The first value check refuses, or "" when every one passes.
QString refusedValue(const OnvifAdvanced &wanted)
{
    // More than two DNS servers: the surplus ones, joined by spaces, are the refused value;
    // servers a, b, c give "c".
    if (wanted.dns.size() > 2)
        return wanted.dns.mid(2).join(QLatin1Char(' '));
    for (const QString &server : wanted.dns)
        if (!isOnvifIpv4(server))
            return server;
    for (const QString &server : wanted.ntp)
        if (!isOnvifNtpServer(server))
            return server;
    // An empty host name passes because the write then leaves the host name alone.
    if (!wanted.hostname.isEmpty() && !isOnvifHostName(wanted.hostname))
        return wanted.hostname;
    return QString();
}

}   // namespace

int readOnvifAdvanced(OnvifRow &device, OnvifAdvanced *out)
{
    const std::shared_ptr<OnvifSession> session = device.session();
    if (!session)
        return ONVIF_NOT_LOGGED_IN;
    OnvifServerList dns, ntp;
    OnvifHostname hostname;
    // Each query runs only while the previous one gave a result above zero; the first failing
    // result is the one returned.
    int result = session->getDns(&dns);
    if (result > 0)
        result = session->getNtp(&ntp);
    if (result > 0)
        result = session->getHostname(&hostname);
    // Refreshed before the result is checked, so the row's state follows a failed query as well.
    device.refresh();
    if (result <= 0)
        return result;
    // out is written only on success; on failure the caller's values stay as they were.
    out->dns = dns.manual;
    out->ntp = ntp.manual;
    out->hostname = hostname.name;
    return result;
}

int writeOnvifAdvanced(OnvifRow &device, const OnvifAdvanced &wanted, const OnvifAdvanced &current,
                       QString *problem)
{
    *problem = refusedValue(wanted);
    if (!problem->isEmpty())
        return ONVIF_INVALID_VALUE;
    const std::shared_ptr<OnvifSession> session = device.session();
    if (!session)
        return ONVIF_NOT_LOGGED_IN;
    // Starts at 1 so that nothing to change counts as success.
    int result = 1;
    if (wanted.dns != current.dns) {
        OnvifServerList dns;
        dns.manual = wanted.dns;
        result = session->setDns(dns);
    }
    if (result > 0 && wanted.ntp != current.ntp) {
        OnvifServerList ntp;
        ntp.manual = wanted.ntp;
        result = session->setNtp(ntp);
    }
    // An empty wanted host name is never sent, even when current has one.
    if (result > 0 && wanted.hostname != current.hostname && !wanted.hostname.isEmpty())
        result = session->setHostname(wanted.hostname);
    device.refresh();
    return result;
}
