#pragma once
// Proposes an address, mask and gateway in the PC's own segment for a device: the first
// address above the PC's own, in the last octet, that nobody answers on.
#include "base/Ipv4Address.h"
#include "network/addressing/PcInterface.h"
#include "network/addressing/PingHost.h"

#include <functional>
#include <optional>
#include <vector>

struct AddressProposal {
    enum Status {
        Proposed,        // address, netmask and gateway hold the proposal
        NoInterface,     // the PC has no running interface with an IPv4 address
        NoFreeAddress,   // every candidate answered
        ProbeFailed,     // the probe could not run, so silence proves nothing
    };
    Status status = NoInterface;
    QString address;
    QString netmask;
    QString gateway;
};

// The addresses SameToPC probes, in order: the last octet counts up from the PC's own, on
// past 255 at .2 (.1 is left to the gateway) and back to just below the PC's. Only addresses
// of the PC's subnet that are neither its network nor its broadcast address are included,
// and never the PC's own.
std::vector<Ipv4Word> proposalCandidates(Ipv4Word pcAddress, Ipv4Word mask);

// The first host address of candidate's subnet, changing only the last octet (.1 for /24).
Ipv4Word proposalGateway(Ipv4Word candidate, Ipv4Word mask);

using ReachabilityProbe = std::function<PingOutcome(const QString &address)>;

AddressProposal proposeAddress(const std::optional<PcInterface> &pc, const ReachabilityProbe &probe);

// Why no address was proposed, as an untranslated text (context "NetParamWidget"); empty for
// Proposed.
const char *proposalFailureSource(AddressProposal::Status status);

// What the SameToPC button and quillmark-cli same-to-pc run: the PC's interface, probed with
// one echo request of probeTimeoutMs per candidate.
AddressProposal proposeAddressForPc(int probeTimeoutMs = 1000);
