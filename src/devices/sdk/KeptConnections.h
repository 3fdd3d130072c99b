#pragma once
// Device connections kept open after a log-out, so that the next log-in to the same device
// skips the TCP and TLS set-up: on a kept connection a log-in is two short exchanges inside a
// TLS session already made. Only a connection whose log-out the device answered is kept (it is
// then not logged in, like a fresh one), for at most the idle time; the device may close it
// sooner, and a kept connection found closed is simply not used. Bounded in number per device
// and in all. Any thread may use it.
#include "base/Socket.h"
#include "devices/sdk/TlsClient.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>

class KeptConnections {
public:
    static constexpr size_t kMaxConnections = 256;
    static constexpr size_t kMaxPerDevice = 4;

    struct Connection {
        proto::TlsClient tls;
        uint32_t sequence = 0;   // the last sequence number used on it
    };

    explicit KeptConnections(int idleMs) : m_idleMs(idleMs) {}
    ~KeptConnections() { clear(); }
    KeptConnections(const KeptConnections &) = delete;
    KeptConnections &operator=(const KeptConnections &) = delete;

    // 0 keeps nothing from now on.
    void setIdleTime(int idleMs) { m_idleMs = idleMs; }
    int idleTime() const { return m_idleMs; }

    // Keeps the connection to device; beyond the bounds the oldest kept one is closed.
    void keep(const proto::Endpoint &device, Connection connection);
    // The connection to device kept last that is within its idle time and has nothing waiting
    // to be read; those passed over on the way are closed (a device that closed its end, or
    // sent anything unasked, has ended it).
    std::optional<Connection> take(const proto::Endpoint &device);
    // Closes the kept connections to the device with this MAC (its certificate's name, compared
    // without case), wherever they lead: a device given a new address must not be reached at
    // its old one.
    void forgetDevice(const QString &mac);
    // Closes every kept connection.
    void clear();
    size_t size();

private:
    using Clock = std::chrono::steady_clock;
    struct Entry {
        proto::Endpoint device;
        QString mac;
        Clock::time_point keptAt;
        Connection connection;
    };
    // Moves the entries past their idle time into *expired (the oldest come first).
    void takeExpired(Clock::time_point now, std::deque<Entry> *expired);

    std::atomic<int> m_idleMs;
    std::mutex m_mutex;
    std::deque<Entry> m_entries;   // in the order kept, oldest first
};
