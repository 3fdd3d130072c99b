#pragma once
// A mutex that can be waited for with a time limit, built on std::mutex and a condition
// variable. std::timed_mutex would do, but its timed wait goes through a call that
// ThreadSanitizer does not follow, so every test of the SDK under it would report lock errors.
#include <chrono>
#include <condition_variable>
#include <mutex>

class TimedMutex {
public:
    void lock()
    {
        std::unique_lock<std::mutex> guard(m_state);
        m_freed.wait(guard, [this] { return !m_held; });
        m_held = true;
    }
    bool try_lock()
    {
        std::lock_guard<std::mutex> guard(m_state);
        if (m_held)
            return false;
        m_held = true;
        return true;
    }
    template <class Rep, class Period>
    bool try_lock_for(const std::chrono::duration<Rep, Period> &wait)
    {
        std::unique_lock<std::mutex> guard(m_state);
        if (!m_freed.wait_for(guard, wait, [this] { return !m_held; }))
            return false;
        m_held = true;
        return true;
    }
    void unlock()
    {
        {
            std::lock_guard<std::mutex> guard(m_state);
            m_held = false;
        }
        m_freed.notify_one();
    }

private:
    std::mutex m_state;
    std::condition_variable m_freed;
    bool m_held = false;
};
