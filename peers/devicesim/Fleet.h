#pragma once
// The simulated fleet: its devices and the one UDP search socket of their segment, which hands
// every request to every device as a broadcast would.
//
// A search is answered by every device, spread over searchSpreadMs. What a searcher can make
// the fleet do is bounded: one address gets at most searchRatePerSecond searches a second
// answered (the rest are dropped and counted in the log's summary), and at most kMaxRounds
// searches are being answered at once, each costing a few bytes however large the fleet.
#include "EventLoop.h"
#include "FleetConfig.h"
#include "KeyStore.h"
#include "SimDevice.h"
#include "SimSocket.h"

#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class Fleet {
public:
    static constexpr size_t kMaxRounds = 256;
    static constexpr size_t kMaxRequesters = 4096;   // addresses whose search rate is tracked
    static constexpr int kRoundTickMs = 10;          // answers are sent in batches this far apart

    Fleet(EventLoop &loop, const FleetConfig &config);
    ~Fleet();
    // Opens every socket; false (with the reason) if one cannot be opened.
    bool start(std::string *error);
    sim::Endpoint searchEndpoint() const { return m_search.localEndpoint(); }
    size_t size() const { return m_devices.size(); }
    // Calls then once every user's keys are derived (now, if they are); *derived counts them.
    void whenKeysReady(std::function<void(size_t derived)> then);

private:
    using Clock = EventLoop::Clock;
    // One search being answered: device `next` is the next to answer.
    struct Round {
        sim::Endpoint to;
        uint32_t sequence;
        Clock::time_point start;
        size_t next = 0;
    };
    // Searches a requester address may still have answered (refilled at the rate).
    struct Allowance {
        double searches;
        Clock::time_point updated;
    };

    void onSearchReadable();
    bool openDiscovery(std::string *error);
    void onDiscoveryReadable();
    void onSearch(const proto::Frame &request, const sim::Endpoint &from);
    bool allowSearch(uint32_t address);
    void answerDueRounds();

    EventLoop &m_loop;
    FleetConfig m_config;
    KeyStore m_keys;   // outlives the devices
    sim::Socket m_search;
    sim::Socket m_discovery;   // WS-Discovery, when configured
    std::vector<std::unique_ptr<SimDevice>> m_devices;
    std::deque<Round> m_rounds;
    uint64_t m_roundTimer = 0;
    std::unordered_map<uint32_t, Allowance> m_allowances;   // by requester address
};
