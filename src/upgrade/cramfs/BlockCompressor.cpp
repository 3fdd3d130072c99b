/*
 * Spreads each batch of independent zlib jobs over the worker threads and the calling thread.
 * compress() publishes the batch under the mutex and bumps a generation counter that wakes every
 * worker; each thread then claims jobs by a shared index until none are left. The caller waits
 * until every worker has reported back, so no thread still touches the jobs once compress()
 * returns. With no workers, or fewer than two jobs, the caller compresses them alone.
 */
#include "upgrade/cramfs/BlockCompressor.h"

#include <algorithm>
#include <system_error>
#include <zlib.h>

namespace {

void compressJob(BlockCompressor::Job &job, int level)
{
    // compress2 reads the room from length and writes the compressed size back into it; a failed
    // job reports a length of 0.
    uLongf length = uLongf(job.targetLength);
    job.ok = ::compress2(job.target, &length, job.source, uLong(job.sourceLength), level) == Z_OK;
    job.targetLength = job.ok ? size_t(length) : 0;
}

}   // namespace

BlockCompressor::BlockCompressor(int threads, int level) : level(level)
{
    if (threads <= 0)
        threads = int(std::thread::hardware_concurrency());
    threads = std::clamp(threads, 1, kMaxThreads);
    // The caller counts as one of the threads, so only threads - 1 workers are started.
    workers.reserve(size_t(threads - 1));
    for (int i = 1; i < threads; ++i) {
        try {
            workers.emplace_back(&BlockCompressor::workerLoop, this);
        } catch (const std::system_error &) {
            break;   // the system has no thread to spare: work with the ones started
        }
    }
}

BlockCompressor::~BlockCompressor()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread &worker : workers)
        worker.join();
}

bool BlockCompressor::compress(std::vector<Job> &jobs)
{
    if (workers.empty() || jobs.size() < 2) {
        for (Job &job : jobs)
            compressJob(job, level);
    } else {
        {
            std::lock_guard<std::mutex> lock(mutex);
            batch = jobs.data();
            batchSize = jobs.size();
            nextJob = 0;
            // Every worker is counted, even one that will find no job left, because each woken
            // worker decrements this once runJobs returns; waiting for zero below means no worker
            // still holds a pointer into jobs.
            busyWorkers = workers.size();
            ++generation;
        }
        wake.notify_all();
        runJobs();
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [this] { return busyWorkers == 0; });
        batch = nullptr;
        batchSize = 0;
    }
    for (const Job &job : jobs) {
        if (!job.ok)
            return false;
    }
    return true;
}

void BlockCompressor::runJobs()
{
    for (;;) {
        Job *job;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (nextJob >= batchSize)
                return;
            job = &batch[nextJob++];
        }
        compressJob(*job, level);
    }
}

void BlockCompressor::workerLoop()
{
    // generation also starts at 0, so a new worker sleeps until the first batch is published.
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Comparing against the last generation seen makes each worker join each batch exactly
            // once. A batch cannot be skipped, because compress() waits for all workers before it
            // publishes the next one.
            wake.wait(lock, [&] { return stopping || generation != seen; });
            if (stopping)
                return;
            seen = generation;
        }
        runJobs();
        {
            std::lock_guard<std::mutex> lock(mutex);
            --busyWorkers;
        }
        // Only the thread in compress() waits on done.
        done.notify_one();
    }
}
