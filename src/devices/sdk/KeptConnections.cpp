/*
 * Holds idle, logged-out TLS connections per endpoint in a deque ordered by when they were kept,
 * all under one mutex. Each keep and take first sweeps expired entries off the front. Entries
 * removed for any reason are moved into a local deque declared before the lock, so they are
 * destroyed only after the lock is released. A per-device cap and an overall cap each evict the
 * oldest entry.
 */
#include "devices/sdk/KeptConnections.h"

#include "base/MacAddress.h"

#include <algorithm>

void KeptConnections::takeExpired(Clock::time_point now, std::deque<Entry> *expired)
{
    const auto limit = std::chrono::milliseconds(m_idleMs.load());
    // Entries are only ever appended with the current time, so the front is the oldest and the
    // sweep can stop at the first one still young enough.
    while (!m_entries.empty() && now - m_entries.front().keptAt >= limit) {
        expired->push_back(std::move(m_entries.front()));
        m_entries.pop_front();
    }
}

void KeptConnections::keep(const proto::Endpoint &device, Connection connection)
{
    // Closed outside the lock: closing is a system call.
    std::deque<Entry> closing;
    // With an idle limit of zero or less, or no live connection, nothing is kept.
    if (m_idleMs.load() <= 0 || !connection.tls.valid())
        return;
    // The MAC is stored in canonical form so forgetDevice can match it against macKey.
    const QString mac = canonicalMac(connection.tls.peerName());
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto now = Clock::now();
    takeExpired(now, &closing);
    const auto sameDevice = [&](const Entry &e) { return e.device == device; };
    // Reaching the per-device cap evicts that device's oldest entry, the first one found from the
    // front.
    if (size_t(std::count_if(m_entries.begin(), m_entries.end(), sameDevice)) >= kMaxPerDevice) {
        const auto oldest = std::find_if(m_entries.begin(), m_entries.end(), sameDevice);
        closing.push_back(std::move(*oldest));
        m_entries.erase(oldest);
    }
    if (m_entries.size() >= kMaxConnections) {
        closing.push_back(std::move(m_entries.front()));
        m_entries.pop_front();
    }
    m_entries.push_back(Entry{device, mac, now, std::move(connection)});
}

std::optional<KeptConnections::Connection> KeptConnections::take(const proto::Endpoint &device)
{
    std::deque<Entry> closing;
    std::optional<Connection> found;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        takeExpired(Clock::now(), &closing);
        // Searches newest first, and each entry for the device that is looked at is removed
        // whether or not it is returned.
        for (auto it = m_entries.end(); it != m_entries.begin() && !found;) {
            --it;
            if (it->device != device)
                continue;
            Entry entry = std::move(*it);
            it = m_entries.erase(it);
            // An idle connection that is already readable holds data or an end nobody asked for,
            // so it is closed and the search moves on to an older one.
            if (entry.connection.tls.waitReadable(proto::Deadline(0)))
                closing.push_back(std::move(entry));
            else
                found = std::move(entry.connection);
        }
    }
    return found;
}

void KeptConnections::forgetDevice(const QString &mac)
{
    std::deque<Entry> closing;
    const QString key = macKey(mac);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->mac == key) {
            closing.push_back(std::move(*it));
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

void KeptConnections::clear()
{
    std::deque<Entry> closing;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Swapping hands every entry to closing, which is destroyed after the lock is released.
    closing.swap(m_entries);
}

size_t KeptConnections::size()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.size();
}
