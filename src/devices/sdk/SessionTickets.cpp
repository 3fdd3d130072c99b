/*
 * Keeps TLS tickets in one process-wide map from address and port to ticket, guarded by a mutex,
 * so find, keep and forget may be called from any thread. keep with an empty ticket forgets the
 * address instead, and once the map holds kMaxTickets entries a new address first drops the entry
 * with the smallest key.
 */
#include "devices/sdk/SessionTickets.h"

#include <map>
#include <mutex>
#include <utility>

namespace SessionTickets {

namespace {

constexpr size_t kMaxTickets = 4096;

struct Store {
    std::mutex mutex;
    std::map<std::pair<uint32_t, uint16_t>, proto::TlsTicket> tickets;
};

Store &store()
{
    static Store s;
    return s;
}

// The port is part of the key, so one address on two ports keeps two separate tickets.
std::pair<uint32_t, uint16_t> keyOf(const proto::Endpoint &device)
{
    return {device.address, device.port};
}

}   // namespace

proto::TlsTicket find(const proto::Endpoint &device)
{
    Store &s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto it = s.tickets.find(keyOf(device));
    return it == s.tickets.end() ? proto::TlsTicket() : it->second;
}

void keep(const proto::Endpoint &device, const proto::TlsTicket &ticket)
{
    if (!ticket)
        return forget(device);
    Store &s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.tickets.size() >= kMaxTickets && !s.tickets.count(keyOf(device)))
        s.tickets.erase(s.tickets.begin());   // bounded; a forgotten one costs a full handshake
    s.tickets[keyOf(device)] = ticket;
}

void forget(const proto::Endpoint &device)
{
    Store &s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.tickets.erase(keyOf(device));
}

}   // namespace SessionTickets
