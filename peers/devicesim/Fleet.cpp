#include "Fleet.h"

#include "SimLog.h"
#include "devices/protocol/Frame.h"

#include <cerrno>
#include <cstring>
#include <poll.h>

Fleet::Fleet(EventLoop &loop, const FleetConfig &config) : m_loop(loop), m_config(config)
{
}

Fleet::~Fleet()
{
    if (m_search.valid())
        m_loop.unwatch(m_search.fd());
}

bool Fleet::start(std::string *error)
{
    m_search = proto::udpBind(proto::Endpoint{m_config.searchAddress, m_config.searchPort});
    if (!m_search.valid()) {
        *error = "cannot bind the search socket " + ipv4Text(m_config.searchAddress) + ":"
               + std::to_string(m_config.searchPort) + ": " + strerror(errno);
        return false;
    }
    const int count = int(m_config.devices.size());
    for (int i = 0; i < count; ++i) {
        const int delay = count > 1 ? int(int64_t(i) * m_config.searchSpreadMs / count) : 0;
        auto device = std::make_unique<SimDevice>(m_loop, m_config.devices[size_t(i)], delay);
        if (!device->start(error))
            return false;
        m_devices.push_back(std::move(device));
    }
    m_loop.watch(m_search.fd(), POLLIN, [this](short) { onSearchReadable(); });
    return true;
}

void Fleet::onSearchReadable()
{
    // Read what is queued now, a bounded number per turn so sessions are not starved.
    for (int i = 0; i < 64; ++i) {
        char buffer[proto::kHeaderSize + proto::kMaxUdpPayload + 1];
        size_t received = 0;
        proto::Endpoint from;
        if (proto::receiveFrom(m_search, buffer, sizeof buffer, &received, &from, proto::Deadline(0))
            != proto::IoStatus::Ok)
            return;
        proto::Frame frame;
        if (received > sizeof buffer || !proto::decodeDatagram(buffer, received, &frame)) {
            simlog::line("search", "dropped a malformed datagram of " + std::to_string(received)
                                       + " bytes from " + from.toString());
            continue;
        }
        const uint16_t id = frame.header.messageId;
        if (id != proto::MSG_SEARCH && id != proto::MSG_NOLOGIN_CHALLENGE
            && id != proto::MSG_NOLOGIN_WRITE) {
            simlog::line("search", "ignored message " + std::to_string(id) + " from "
                                       + from.toString());
            continue;
        }
        for (auto &device : m_devices)
            device->onSegmentRequest(frame, from);
    }
}
