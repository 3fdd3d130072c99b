#pragma once
// Set once when the server stops; waits of the fault switches end early then.
#include <chrono>
#include <condition_variable>
#include <mutex>

class StopSignal {
public:
    void stop()
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopped = true;
        changed.notify_all();
    }
    // Waits ms milliseconds; false when the server stopped meanwhile.
    bool sleepFor(int ms)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return !changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopped; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool stopped = false;
};
