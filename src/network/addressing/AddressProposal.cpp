/*
 * Finds a free address in the PC's segment. proposalCandidates orders the candidates in the last
 * octet, proposeAddress probes them one at a time and stops at the first that stays silent, and
 * proposalGateway picks the gateway for that address. A probe that fails ends the search.
 */
#include "network/addressing/AddressProposal.h"

#include <QtGlobal>

std::vector<Ipv4Word> proposalCandidates(Ipv4Word pcAddress, Ipv4Word mask)
{
    const Ipv4Word prefix = pcAddress & 0xFFFFFF00u;
    const unsigned own = pcAddress & 0xFF;
    std::vector<Ipv4Word> candidates;
    auto consider = [&](unsigned lastOctet) {
        const Ipv4Word candidate = prefix | lastOctet;
        if ((candidate & mask) == (pcAddress & mask) && isHostAddress(candidate, mask)
            && candidate != pcAddress)
            candidates.push_back(candidate);
    };
    for (unsigned d = own + 1; d <= 255; ++d)
        consider(d);
    for (unsigned d = 2; d < own; ++d)
        consider(d);
    return candidates;
}

Ipv4Word proposalGateway(Ipv4Word candidate, Ipv4Word mask)
{
    const unsigned m4 = mask & 0xFF;
    const unsigned d = candidate & 0xFF;
    for (unsigned j = 1; j <= 254; ++j) {
        // j & ~m4 == 0 would be the subnet's own network address, never a gateway.
        if ((j & m4) == (d & m4) && (j & ~m4 & 0xFF) != 0)
            return (candidate & 0xFFFFFF00u) | j;
    }
    // Reached only when no j from 1 to 254 fits, as when the mask's last octet is 255.
    return (candidate & 0xFFFFFF00u) | 1;
}

AddressProposal proposeAddress(const std::optional<PcInterface> &pc, const ReachabilityProbe &probe)
{
    AddressProposal proposal;
    Ipv4Word pcAddress = 0, mask = 0;
    // An address or netmask that does not parse counts the same as having no interface.
    if (!pc || !parseIpv4(pc->address, &pcAddress) || !parseIpv4(pc->netmask, &mask)) {
        proposal.status = AddressProposal::NoInterface;
        return proposal;
    }
    proposal.netmask = pc->netmask;
    for (const Ipv4Word candidate : proposalCandidates(pcAddress, mask)) {
        // Answered means the address is taken, so the next candidate is tried.
        switch (probe(ipv4Text(candidate))) {
        case PingOutcome::Answered:
            continue;
        case PingOutcome::Failed:
            proposal.status = AddressProposal::ProbeFailed;
            return proposal;
        case PingOutcome::NoAnswer:
            proposal.status = AddressProposal::Proposed;
            proposal.address = ipv4Text(candidate);
            proposal.gateway = ipv4Text(proposalGateway(candidate, mask));
            return proposal;
        }
    }
    proposal.status = AddressProposal::NoFreeAddress;
    return proposal;
}

AddressProposal proposeAddressForPc(int probeTimeoutMs)
{
    return proposeAddress(pcInterface(), [probeTimeoutMs](const QString &address) {
        return probeHost(address, probeTimeoutMs);
    });
}

const char *proposalFailureSource(AddressProposal::Status status)
{
    switch (status) {
    case AddressProposal::Proposed:
        break;
    case AddressProposal::NoInterface:
        return QT_TRANSLATE_NOOP("NetParamWidget",
                                 "No running network interface with an IPv4 address was found.");
    case AddressProposal::NoFreeAddress:
        return QT_TRANSLATE_NOOP("NetParamWidget",
                                 "Every address in the PC's segment answered; none is free.");
    case AddressProposal::ProbeFailed:
        return QT_TRANSLATE_NOOP("NetParamWidget",
                                 "The reachability probe could not run, so no address can be proposed.");
    }
    // Proposed breaks out of the switch to this empty text.
    return "";
}
