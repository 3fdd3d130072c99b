#pragma once
// Compresses batches of independent blocks with zlib, spread over a few threads.
// Each block is compressed on its own, so the output does not depend on the thread count.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class BlockCompressor {
public:
    struct Job {
        const uint8_t *source = nullptr;
        size_t sourceLength = 0;
        uint8_t *target = nullptr;
        size_t targetLength = 0;   // in: room; out: compressed length
        bool ok = false;
    };

    static constexpr int kMaxThreads = 64;

    // threads counts the caller too; 0 picks the number of cores. At most kMaxThreads are used,
    // and fewer when the system refuses to start more: the caller alone still does all the work.
    explicit BlockCompressor(int threads = 0, int level = 9);
    ~BlockCompressor();
    BlockCompressor(const BlockCompressor &) = delete;
    BlockCompressor &operator=(const BlockCompressor &) = delete;

    // Compresses every job; returns when all are done. False when any failed.
    bool compress(std::vector<Job> &jobs);

    // Threads at work on a batch, the caller included.
    int threadCount() const { return int(workers.size()) + 1; }

private:
    void workerLoop();
    void runJobs();

    const int level;
    std::vector<std::thread> workers;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    Job *batch = nullptr;
    size_t batchSize = 0;
    size_t nextJob = 0;       // guarded by mutex
    size_t busyWorkers = 0;   // workers still in the current batch
    uint64_t generation = 0;
    bool stopping = false;
};
