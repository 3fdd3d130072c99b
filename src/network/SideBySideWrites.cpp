/*
 * Runs the writes on a pool of worker threads that take indexes from a shared counter, while the
 * calling thread waits on each index's slot in turn and reports it. One mutex guards both the
 * counter and the slots, and the condition variable wakes the caller after each write.
 */
#include "network/SideBySideWrites.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

void writeSideBySide(int count, const std::function<int(int index)> &write,
                     const std::function<void(int index, int code)> &done)
{
    if (count <= 0)
        return;
    std::mutex mutex;
    std::condition_variable written;
    // A slot stays empty until its write returns, so has_value tells the caller which indexes are
    // done.
    std::vector<std::optional<int>> codes(static_cast<size_t>(count));
    int next = 0;   // the next index a worker takes (under mutex)
    auto work = [&] {
        for (;;) {
            int index;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (next >= count)
                    return;
                index = next++;
            }
            const int code = write(index);
            {
                std::lock_guard<std::mutex> lock(mutex);
                codes[size_t(index)] = code;
            }
            written.notify_all();
        }
    };
    std::vector<std::thread> workers;
    // With a count of 3 only three workers start; with 40, sixteen workers share the indexes.
    for (int i = 0; i < std::min(count, kWritesAtOnce); ++i)
        workers.emplace_back(work);
    for (int index = 0; index < count; ++index) {
        int code;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Waits for this index only, so if index 5 finishes before index 2, its done() is held
            // back until 2 has been reported.
            written.wait(lock, [&] { return codes[size_t(index)].has_value(); });
            code = *codes[size_t(index)];
        }
        // done runs outside the lock, so the workers keep writing while it runs.
        done(index, code);
    }
    for (std::thread &worker : workers)
        worker.join();
}
