#include "EventLoop.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

EventLoop::EventLoop()
{
    if (::pipe2(m_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        m_wakePipe[0] = m_wakePipe[1] = -1;
}

EventLoop::~EventLoop()
{
    for (int fd : m_wakePipe)
        if (fd >= 0)
            ::close(fd);
}

void EventLoop::watch(int fd, short events, FdCallback cb)
{
    m_watches[fd] = Watch{events, m_nextId++, std::move(cb)};
}

void EventLoop::setEvents(int fd, short events)
{
    auto it = m_watches.find(fd);
    if (it != m_watches.end())
        it->second.events = events;
}

void EventLoop::unwatch(int fd)
{
    m_watches.erase(fd);
}

uint64_t EventLoop::after(int ms, TimerCallback cb)
{
    const uint64_t id = m_nextId++;
    const Clock::time_point due = Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
    m_timers.emplace(due, Timer{id, std::move(cb)});
    m_timerDue[id] = due;
    return id;
}

void EventLoop::cancel(uint64_t timerId)
{
    auto due = m_timerDue.find(timerId);
    if (due == m_timerDue.end())
        return;
    auto range = m_timers.equal_range(due->second);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.id == timerId) {
            m_timers.erase(it);
            break;
        }
    }
    m_timerDue.erase(due);
}

int EventLoop::nextTimeoutMs() const
{
    if (m_timers.empty())
        return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        m_timers.begin()->first - Clock::now()).count();
    if (left <= 0)
        return 0;
    return left > 60000 ? 60000 : int(left) + 1;
}

void EventLoop::runDueTimers()
{
    const Clock::time_point now = Clock::now();
    // Only timers due now; those a callback sets for "now" wait for the next turn.
    std::vector<uint64_t> due;
    for (auto it = m_timers.begin(); it != m_timers.end() && it->first <= now; ++it)
        due.push_back(it->second.id);
    for (uint64_t id : due) {
        auto when = m_timerDue.find(id);
        if (when == m_timerDue.end())
            continue;   // cancelled by an earlier callback
        auto range = m_timers.equal_range(when->second);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second.id == id) {
                TimerCallback cb = std::move(it->second.cb);
                m_timers.erase(it);
                m_timerDue.erase(when);
                cb();
                break;
            }
        }
    }
}

void EventLoop::run()
{
    m_running = true;
    std::vector<pollfd> fds;
    std::vector<uint64_t> generations;
    while (m_running) {
        fds.clear();
        generations.clear();
        fds.push_back(pollfd{m_wakePipe[0], POLLIN, 0});
        generations.push_back(0);
        for (const auto &[fd, w] : m_watches) {
            fds.push_back(pollfd{fd, w.events, 0});
            generations.push_back(w.generation);
        }
        const int n = ::poll(fds.data(), fds.size(), nextTimeoutMs());
        if (n < 0 && errno != EINTR)
            break;
        if (n > 0 && fds[0].revents) {
            break;   // a signal asked us to end
        }
        for (size_t i = 1; n > 0 && i < fds.size() && m_running; ++i) {
            if (!fds[i].revents)
                continue;
            // A callback may have removed or replaced this watch meanwhile: skip it then.
            auto it = m_watches.find(fds[i].fd);
            if (it == m_watches.end() || it->second.generation != generations[i])
                continue;
            FdCallback cb = it->second.cb;   // the watch may go away inside the call
            cb(fds[i].revents);
        }
        runDueTimers();
    }
    m_running = false;
}
