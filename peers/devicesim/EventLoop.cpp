/*
 * Runs every watched descriptor and timer on the thread that calls run(), on top of epoll. Watches
 * are kept in m_watches by descriptor, each stamped with a number from m_nextId, the same counter
 * that hands out timer ids. Timers sit in a multimap ordered by due time, and m_timerDue maps each
 * id to its due time so cancel() can find the entry. Each turn waits until a descriptor is ready
 * or the nearest timer is due, runs the descriptor callbacks, then the due timers. Work posted
 * from other threads is queued under a mutex and announced through an eventfd watched like any
 * descriptor; the wake pipe goes to epoll directly and only ends the loop.
 */
#include "EventLoop.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

EventLoop::EventLoop()
{
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    if (::pipe2(m_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_wakePipe[0] = m_wakePipe[1] = -1;
        return;
    }
    // The read end of the wake pipe is registered with epoll but not in m_watches, so it has no
    // callback; run() recognises it by its descriptor.
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = m_wakePipe[0];
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wakePipe[0], &e);
    // The eventfd is watched like any other descriptor, so posted work runs between other
    // callbacks on the loop's thread.
    m_postedFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_postedFd >= 0)
        watch(m_postedFd, POLLIN, [this](short) { runPosted(); });
}

EventLoop::~EventLoop()
{
    if (m_postedFd >= 0)
        ::close(m_postedFd);
    for (int fd : m_wakePipe)
        if (fd >= 0)
            ::close(fd);
    if (m_epoll >= 0)
        ::close(m_epoll);
}

uint32_t EventLoop::epollEvents(short events)
{
    // Only POLLIN and POLLOUT are asked for; epoll reports hang-up and error without being asked,
    // and run() passes them on as POLLHUP and POLLERR.
    return ((events & POLLIN) ? uint32_t(EPOLLIN) : 0u) | ((events & POLLOUT) ? uint32_t(EPOLLOUT) : 0u);
}

void EventLoop::watch(int fd, short events, FdCallback cb)
{
    epoll_event e{};
    e.events = epollEvents(events);
    e.data.fd = fd;
    // A descriptor already watched is modified rather than added again.
    const bool known = m_watches.count(fd) != 0;
    if (::epoll_ctl(m_epoll, known ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &e) != 0 && errno == ENOENT)
        ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &e);   // closed and reopened without unwatch()
    // Each call takes a fresh generation, so an event already read for the replaced watch is
    // skipped by run() instead of reaching the new callback.
    m_watches[fd] = Watch{events, m_nextId++, std::move(cb)};
}

void EventLoop::setEvents(int fd, short events)
{
    auto it = m_watches.find(fd);
    // Unknown descriptors are ignored, and an unchanged mask costs no system call.
    if (it == m_watches.end() || it->second.events == events)
        return;
    it->second.events = events;
    epoll_event e{};
    e.events = epollEvents(events);
    e.data.fd = fd;
    ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, fd, &e);
}

void EventLoop::unwatch(int fd)
{
    if (m_watches.erase(fd))
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
}

uint64_t EventLoop::after(int ms, TimerCallback cb)
{
    const uint64_t id = m_nextId++;
    // Negative delays count as zero. multimap::emplace puts a new entry after those with the same
    // key, which gives the set-order rule for equal due times.
    const Clock::time_point due = Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
    m_timers.emplace(due, Timer{id, std::move(cb)});
    m_timerDue[id] = due;
    return id;
}

void EventLoop::cancel(uint64_t timerId)
{
    // Ids that are unknown, already run or already cancelled do nothing.
    auto due = m_timerDue.find(timerId);
    if (due == m_timerDue.end())
        return;
    // Several timers may share a due time, so the range is searched for the matching id.
    auto range = m_timers.equal_range(due->second);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.id == timerId) {
            m_timers.erase(it);
            break;
        }
    }
    m_timerDue.erase(due);
}

void EventLoop::post(TimerCallback cb)
{
    {
        std::lock_guard<std::mutex> lock(m_postedMutex);
        m_posted.push_back(std::move(cb));
    }
    const uint64_t one = 1;
    // Each write adds to the eventfd's counter and makes it readable; several posts before a turn
    // are handled by one runPosted().
    [[maybe_unused]] const ssize_t n = ::write(m_postedFd, &one, sizeof one);
}

void EventLoop::runPosted()
{
    uint64_t count = 0;
    // The read resets the counter to zero, so the descriptor stops being readable until the next
    // post.
    [[maybe_unused]] const ssize_t n = ::read(m_postedFd, &count, sizeof count);
    std::vector<TimerCallback> work;
    {
        std::lock_guard<std::mutex> lock(m_postedMutex);
        // Swapping under the lock lets the callbacks run unlocked; anything they post lands in
        // m_posted and runs on a later turn.
        work.swap(m_posted);
    }
    for (TimerCallback &cb : work)
        cb();
}

int EventLoop::nextTimeoutMs() const
{
    // -1 makes epoll_wait block until a descriptor is ready.
    if (m_timers.empty())
        return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          m_timers.begin()->first - Clock::now())
                          .count();
    if (left <= 0)
        return 0;
    // duration_cast truncates, so one is added to wake after the timer is due: 2.6 ms left
    // truncates to 2 and waits 3. The wait is capped at one minute.
    return left > 60000 ? 60000 : int(left) + 1;
}

void EventLoop::runDueTimers()
{
    const Clock::time_point now = Clock::now();
    // Only timers due now; those a callback sets for "now" wait for the next turn.
    std::vector<uint64_t> due;
    for (auto it = m_timers.begin(); it != m_timers.end() && it->first <= now; ++it)
        due.push_back(it->second.id);
    // Each id is looked up again because an earlier callback in this batch may have cancelled it.
    for (uint64_t id : due) {
        auto when = m_timerDue.find(id);
        if (when == m_timerDue.end())
            continue;   // cancelled by an earlier callback
        auto range = m_timers.equal_range(when->second);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second.id == id) {
                // The callback is moved out and its entries erased before it runs, so it may set
                // new timers or cancel its own id without harm.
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
    constexpr int kBatch = 256;
    epoll_event ready[kBatch];
    uint64_t generations[kBatch];
    while (m_running) {
        const int n = ::epoll_wait(m_epoll, ready, kBatch, nextTimeoutMs());
        // EINTR leaves n at -1, so both loops below are skipped and only due timers run.
        if (n < 0 && errno != EINTR)
            break;
        // The watches as they were when the events came: a callback may remove or replace one
        // of the others (a descriptor closed, its number reused) before its turn.
        bool stopAsked = false;
        for (int i = 0; i < n; ++i) {
            auto it = m_watches.find(ready[i].data.fd);
            generations[i] = it == m_watches.end() ? 0 : it->second.generation;
            stopAsked = stopAsked || ready[i].data.fd == m_wakePipe[0];
        }
        if (stopAsked)
            break;   // a signal asked us to end
        for (int i = 0; i < n && m_running; ++i) {
            auto it = m_watches.find(ready[i].data.fd);
            if (it == m_watches.end() || it->second.generation != generations[i])
                continue;
            const uint32_t e = ready[i].events;
            const short revents = short(((e & EPOLLIN) ? POLLIN : 0) | ((e & EPOLLOUT) ? POLLOUT : 0)
                                        | ((e & EPOLLHUP) ? POLLHUP : 0) | ((e & EPOLLERR) ? POLLERR : 0));
            // A copy, because the callback may replace or remove its own watch, which would
            // destroy the stored function while it runs.
            FdCallback cb = it->second.cb;   // the watch may go away inside the call
            cb(revents);
        }
        runDueTimers();
    }
    m_running = false;
}
