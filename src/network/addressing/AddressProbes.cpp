/*
 * Wraps the ICMP probe as an AddressProbe and runs a probe over many addresses on worker threads,
 * which pull indexes from an atomic counter.
 */
#include "network/addressing/AddressProbes.h"

#include <algorithm>
#include <atomic>
#include <thread>

AddressProbe icmpAddressProbe(int timeoutMs)
{
    return [timeoutMs](Ipv4Word address) { return probeHostQuietly(ipv4Text(address), timeoutMs); };
}

std::vector<PingOutcome> probeAddresses(const std::vector<Ipv4Word> &addresses, const AddressProbe &probe,
                                        int parallel)
{
    // Each slot is written only by the thread that took its index, so the vector needs no lock.
    std::vector<PingOutcome> outcomes(addresses.size(), PingOutcome::Failed);
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < addresses.size(); i = next++)
            outcomes[i] = probe(addresses[i]);
    };
    // A parallel value below 1 counts as 1, and there are never more threads than addresses; 3
    // addresses with the default of 256 start 3 threads.
    const size_t threadCount = std::min(addresses.size(), size_t(std::max(1, parallel)));
    std::vector<std::thread> threads;
    threads.reserve(threadCount);
    for (size_t i = 0; i < threadCount; ++i) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error &) {
            break;   // fewer threads than asked; those running take every address
        }
    }
    // If no thread could start, the caller probes every address itself.
    if (threads.empty())
        work();
    for (std::thread &thread : threads)
        thread.join();
    return outcomes;
}
