/*
 * A flag under a mutex with a condition variable: set wakes all waiters, and reset clears it
 * without waking anyone. The waits use predicates, so a set before the wait or a spurious wakeup
 * is handled.
 */
#include "upgrade/ManualResetEvent.h"

void ManualResetEvent::set()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
    }
    // Notified after the lock is released, so woken waiters need not block on the mutex.
    m_changed.notify_all();
}

void ManualResetEvent::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = false;
}

bool ManualResetEvent::isSet() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_set;
}

void ManualResetEvent::wait() const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_set; });
}

bool ManualResetEvent::waitFor(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return m_set; });
}
