#pragma once
// A single-threaded event loop: descriptors with callbacks, one-shot timers, work posted from other
// threads, and a wake-up pipe that a signal handler may write to. Every callback runs on the
// thread that calls run().
// Events are poll's (POLLIN, POLLOUT; callbacks also see POLLHUP and POLLERR). Underneath is
// Linux's epoll: a turn costs what is ready, not what is watched, so thousands of devices
// and connections cost nothing while they are quiet.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

class EventLoop {
public:
    using Clock = std::chrono::steady_clock;
    using FdCallback = std::function<void(short revents)>;
    using TimerCallback = std::function<void()>;

    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop &) = delete;
    EventLoop &operator=(const EventLoop &) = delete;

    // Calls cb with poll's revents whenever fd is ready for events. Replaces an earlier watch.
    void watch(int fd, short events, FdCallback cb);
    void setEvents(int fd, short events);
    void unwatch(int fd);

    // Runs cb once, ms milliseconds from now (0: on the next turn). Timers due at the same
    // time run in the order they were set. Returns an id for cancel().
    uint64_t after(int ms, TimerCallback cb);
    void cancel(uint64_t timerId);

    // From any thread: runs cb on the loop's thread on a coming turn. What is posted but not yet
    // run when the loop ends is dropped.
    void post(TimerCallback cb);

    // Runs until stop() or a write to wakeFd().
    void run();
    void stop() { m_running = false; }
    // Async-signal-safe: a byte written here ends run().
    int wakeFd() const { return m_wakePipe[1]; }

private:
    struct Watch {
        short events;
        uint64_t generation;
        FdCallback cb;
    };
    struct Timer {
        uint64_t id;
        TimerCallback cb;
    };
    int nextTimeoutMs() const;
    void runDueTimers();
    void runPosted();

    static uint32_t epollEvents(short events);

    std::map<int, Watch> m_watches;
    int m_epoll = -1;
    std::multimap<Clock::time_point, Timer> m_timers;
    std::map<uint64_t, Clock::time_point> m_timerDue;
    uint64_t m_nextId = 1;
    int m_wakePipe[2] = {-1, -1};
    bool m_running = false;
    int m_postedFd = -1;        // an eventfd: readable while posted work waits
    std::mutex m_postedMutex;   // guards m_posted
    std::vector<TimerCallback> m_posted;
};
