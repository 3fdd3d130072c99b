#pragma once
// The simulated fleet: its devices and the one UDP search socket of their segment, which hands
// every request to every device as a broadcast would.
#include "EventLoop.h"
#include "FleetConfig.h"
#include "SimDevice.h"
#include "devices/protocol/Socket.h"

#include <memory>
#include <vector>

class Fleet {
public:
    Fleet(EventLoop &loop, const FleetConfig &config);
    ~Fleet();
    // Opens every socket; false (with the reason) if one cannot be opened.
    bool start(std::string *error);
    proto::Endpoint searchEndpoint() const { return m_search.localEndpoint(); }
    size_t size() const { return m_devices.size(); }

private:
    void onSearchReadable();

    EventLoop &m_loop;
    FleetConfig m_config;
    proto::Socket m_search;
    std::vector<std::unique_ptr<SimDevice>> m_devices;
};
