#pragma once
// Many addresses probed at once: whether anything answers at each, for the address plans.
#include "base/Ipv4Address.h"
#include "network/addressing/PingHost.h"

#include <functional>
#include <vector>

// One probe of one address. The plans take it as a parameter, so a test can say which addresses
// answer; the real one is icmpAddressProbe.
using AddressProbe = std::function<PingOutcome(Ipv4Word address)>;

// One ICMP echo request per address (probeHostQuietly), waiting timeoutMs for the answer.
AddressProbe icmpAddressProbe(int timeoutMs);

// Probes every address, up to `parallel` at a time, and returns the outcomes in the same order.
// probe is called from several threads at once.
std::vector<PingOutcome> probeAddresses(const std::vector<Ipv4Word> &addresses, const AddressProbe &probe,
                                        int parallel = 256);
