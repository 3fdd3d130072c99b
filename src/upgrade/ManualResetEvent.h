#pragma once
// An event that stays set until it is reset: every waiter wakes while it is set.
#include <chrono>
#include <condition_variable>
#include <mutex>

class ManualResetEvent {
public:
    void set();
    void reset();
    bool isSet() const;
    // Waits until the event is set.
    void wait() const;
    // Waits until the event is set or the time is over; true when it is set.
    bool waitFor(std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_set = false;
};
