/*
 * Simulates a segment of devices behind one UDP search socket and, when a discovery port is
 * configured, a WS-Discovery socket. start() builds the devices, giving each an answer delay
 * spread evenly over searchSpreadMs by its index, then watches the sockets. A SEARCH that passes
 * the per-address token bucket in allowSearch and the kMaxRounds cap becomes a Round;
 * answerDueRounds walks each round through the devices in order as their delays fall due, driven
 * by a single loop timer. Probes share the same bucket and go to every device that speaks ONVIF;
 * the other segment requests go to every device unchecked.
 */
#include "Fleet.h"

#include "SimLog.h"
#include "TcpConnection.h"
#include "devices/protocol/Frame.h"

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

Fleet::Fleet(EventLoop &loop, const FleetConfig &config) : m_loop(loop), m_config(config), m_keys(loop)
{
}

void Fleet::whenKeysReady(std::function<void(size_t)> then)
{
    // The key store calls back once it has nothing left to derive; the count is read then, not
    // when whenKeysReady is called.
    m_keys.whenIdle([this, then] { then(m_keys.derived()); });
}

Fleet::~Fleet()
{
    // Unwatching and cancelling the round timer keeps the loop from calling into a destroyed fleet
    // through the captured this.
    if (m_search.valid())
        m_loop.unwatch(m_search.fd());
    if (m_discovery.valid())
        m_loop.unwatch(m_discovery.fd());
    if (m_roundTimer)
        m_loop.cancel(m_roundTimer);
}

bool Fleet::start(std::string *error)
{
    m_search = sim::udpBind(sim::Endpoint{m_config.searchAddress, m_config.searchPort});
    if (!m_search.valid()) {
        *error = "cannot bind the search socket " + ipv4Text(m_config.searchAddress) + ":"
               + std::to_string(m_config.searchPort) + ": " + strerror(errno);
        return false;
    }
    // Room for a burst of requests while the fleet is busy answering.
    const int receiveBuffer = 1024 * 1024;
    ::setsockopt(m_search.fd(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    // Set once for all connections, before any device opens one.
    TcpConnection::setMemoryBudget(int64_t(m_config.connectionMemoryMiB) * 1024 * 1024);
    const int count = int(m_config.devices.size());
    for (int i = 0; i < count; ++i) {
        // With 4 devices and a spread of 1000 ms the delays are 0, 250, 500 and 750; the 64-bit
        // product keeps large fleets and spreads from overflowing int.
        const int delay = count > 1 ? int(int64_t(i) * m_config.searchSpreadMs / count) : 0;
        auto device = std::make_unique<SimDevice>(m_loop, m_config.devices[size_t(i)], delay, m_keys);
        // A device that fails to start ends start() at once with its reason; devices started
        // before it stay in m_devices.
        if (!device->start(error))
            return false;
        m_devices.push_back(std::move(device));
    }
    // The search socket is watched only once every device exists, since its callback hands
    // requests to all of them.
    m_loop.watch(m_search.fd(), POLLIN, [this](short) { onSearchReadable(); });
    return openDiscovery(error);
}

bool Fleet::openDiscovery(std::string *error)
{
    // Port 0 leaves discovery off and is no error.
    if (m_config.discoveryPort == 0)
        return true;
    const sim::Endpoint at{m_config.discoveryAddress, m_config.discoveryPort};
    m_discovery = sim::udpBind(at);
    if (!m_discovery.valid()) {
        *error = "cannot bind the discovery socket " + at.toString() + ": " + strerror(errno);
        return false;
    }
    // A zero discoveryJoin binds without joining the multicast group, so only datagrams sent
    // straight to the socket arrive.
    if (m_config.discoveryJoin != 0) {
        ip_mreq group{};
        group.imr_multiaddr.s_addr = htonl(0xeffffffa);   // 239.255.255.250
        group.imr_interface.s_addr = htonl(m_config.discoveryJoin);
        if (::setsockopt(m_discovery.fd(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group) != 0) {
            *error = "cannot join 239.255.255.250 on " + ipv4Text(m_config.discoveryJoin) + ": " + strerror(errno);
            return false;
        }
    }
    m_loop.watch(m_discovery.fd(), POLLIN, [this](short) { onDiscoveryReadable(); });
    return true;
}

void Fleet::onDiscoveryReadable()
{
    // At most 64 datagrams a turn; the rest stay queued and keep the socket readable for the next
    // turn.
    for (int i = 0; i < 64; ++i) {
        // 65507 bytes is the largest UDP payload over IPv4, so any datagram fits.
        QByteArray datagram(65507, Qt::Uninitialized);
        size_t received = 0;
        sim::Endpoint from;
        if (!sim::receiveFrom(m_discovery, datagram.data(), size_t(datagram.size()), &received, &from))
            return;
        Probe probe;
        if (received > size_t(datagram.size()) || !readProbe(datagram.left(qsizetype(received)), &probe)) {
            simlog::event("discovery", "not a probe", "dropped a datagram that is no Probe from " + from.toString());
            continue;
        }
        // Probes draw on the same per-address allowance as SEARCH, but one over the rate is
        // dropped without a log line.
        if (!allowSearch(from.address))
            continue;
        simlog::event("discovery", "probe", "Probe " + probe.messageId.toStdString() + " from " + from.toString());
        for (auto &device : m_devices)
            if (device->speaksOnvif())
                device->answerProbe(probe, from);
    }
}

void Fleet::onSearchReadable()
{
    // Read what is queued now, a bounded number per turn so sessions are not starved.
    for (int i = 0; i < 64; ++i) {
        char buffer[proto::kHeaderSize + proto::kMaxUdpPayload + 1];
        size_t received = 0;
        sim::Endpoint from;
        if (!sim::receiveFrom(m_search, buffer, sizeof buffer, &received, &from))
            return;
        proto::Frame frame;
        if (received > sizeof buffer || !proto::decodeDatagram(buffer, received, &frame)) {
            simlog::event("search", "malformed datagram",
                          "dropped a malformed datagram of " + std::to_string(received)
                              + " bytes from " + from.toString());
            continue;
        }
        const uint16_t id = frame.header.messageId;
        if (id == proto::MSG_SEARCH) {
            onSearch(frame, from);
        } else if (id == proto::MSG_NOLOGIN_CHALLENGE || id == proto::MSG_NOLOGIN_WRITE) {
            for (auto &device : m_devices)
                device->onSegmentRequest(frame, from);
        } else {
            simlog::event("search", "ignored message",
                          "ignored message " + std::to_string(id) + " from " + from.toString());
        }
    }
}

void Fleet::onSearch(const proto::Frame &request, const sim::Endpoint &from)
{
    if (!allowSearch(from.address)) {
        simlog::event("search", "SEARCH dropped (rate)",
                      "SEARCH from " + from.toString() + " dropped: more than "
                          + std::to_string(m_config.searchRatePerSecond)
                          + " a second from this address");
        return;
    }
    // The cap bounds the memory held for pending answers whatever the number of searchers, since
    // each round is a few fields.
    if (m_rounds.size() >= kMaxRounds) {
        simlog::event("search", "SEARCH dropped (busy)",
                      "SEARCH from " + from.toString() + " dropped: "
                          + std::to_string(kMaxRounds) + " searches are being answered");
        return;
    }
    simlog::event("search", "SEARCH answered",
                  "SEARCH from " + from.toString() + ": " + std::to_string(m_devices.size())
                      + " devices answer within " + std::to_string(m_config.searchSpreadMs) + " ms");
    m_rounds.push_back(Round{from, request.header.sequence, Clock::now()});
    // Running it now lets devices whose delay is zero answer within this turn, and replaces the
    // timer with one for the new round's next answer.
    answerDueRounds();
}

// A token bucket per requester address: searchRatePerSecond a second, as many at once.
bool Fleet::allowSearch(uint32_t address)
{
    const double rate = m_config.searchRatePerSecond;
    // A rate of zero or less turns the limit off.
    if (rate <= 0)
        return true;
    const Clock::time_point now = Clock::now();
    auto it = m_allowances.find(address);
    if (it == m_allowances.end()) {
        // The table is capped; finding the stalest entry scans all of it, up to kMaxRequesters
        // entries.
        if (m_allowances.size() >= kMaxRequesters) {
            // Forget the requester heard from longest ago (a full allowance is no loss).
            auto stalest = m_allowances.begin();
            for (auto a = m_allowances.begin(); a != m_allowances.end(); ++a)
                if (a->second.updated < stalest->second.updated)
                    stalest = a;
            m_allowances.erase(stalest);
        }
        // A new address starts with a full allowance of rate searches.
        it = m_allowances.emplace(address, Allowance{rate, now}).first;
    }
    Allowance &a = it->second;
    const double seconds = std::chrono::duration<double>(now - a.updated).count();
    // The allowance refills continuously and never exceeds rate: with rate 5 and nothing left, 0.3
    // s later it holds 1.5, so one search passes and 0.5 remains.
    a.searches = std::min(rate, a.searches + seconds * rate);
    a.updated = now;
    if (a.searches < 1)
        return false;
    a.searches -= 1;
    return true;
}

// Every device answers a search at its own delay; one timer walks all rounds in that order.
void Fleet::answerDueRounds()
{
    // Any earlier timer is dropped so there is never more than one pending, whether this runs from
    // the timer or from a new search.
    if (m_roundTimer) {
        m_loop.cancel(m_roundTimer);
        m_roundTimer = 0;
    }
    const Clock::time_point now = Clock::now();
    auto dueAt = [&](const Round &r) {
        return r.start + std::chrono::milliseconds(m_devices[r.next]->answerDelayMs());
    };
    Clock::time_point nextDue = Clock::time_point::max();
    for (auto it = m_rounds.begin(); it != m_rounds.end();) {
        // Each round stops at its first device not yet due, so answers go out in device order;
        // delays grow with the index, so no later device is due before it.
        while (it->next < m_devices.size() && dueAt(*it) <= now)
            m_devices[it->next++]->answerSearch(it->sequence, it->to);
        // A round is removed once every device has answered it.
        if (it->next >= m_devices.size()) {
            it = m_rounds.erase(it);
            continue;
        }
        nextDue = std::min(nextDue, dueAt(*it));
        ++it;
    }
    if (m_rounds.empty())
        return;
    // Answers due within a tick go out together: far fewer turns of the loop for a large fleet,
    // and still spread over the whole time.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nextDue - now).count();
    // The timer waits at least kRoundTickMs: an answer due in 3 ms goes out after 10 ms together
    // with others due by then, one due in 40 ms after 40.
    m_roundTimer = m_loop.after(int(std::max<int64_t>(kRoundTickMs, left)), [this] {
        m_roundTimer = 0;
        answerDueRounds();
    });
}
