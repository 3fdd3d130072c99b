#include "devices/sdk/PasswordDerivation.h"

#include <algorithm>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace PasswordDerivation {

namespace {

constexpr size_t kMaxRemembered = 4096;

// Turns to derive: at most parallelism() at once, and no more memory than the budget (unless
// one runs alone).
class Turns {
public:
    void take(uint32_t memoryKiB)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_free.wait(lock, [&] {
            return m_running == 0
                || (m_running < parallelism() && m_heldKiB + uint64_t(memoryKiB) <= kMemoryBudgetKiB);
        });
        ++m_running;
        m_heldKiB += memoryKiB;
    }
    void give(uint32_t memoryKiB)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            --m_running;
            m_heldKiB -= memoryKiB;
        }
        m_free.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_free;
    int m_running = 0;
    uint64_t m_heldKiB = 0;
};

struct Remembered {
    std::mutex mutex;
    // Keys derived or being derived; an entry whose derivation failed is removed again.
    std::map<QByteArray, std::shared_future<proto::PasswordKeys>> keys;
};

Turns &turns()
{
    static Turns t;
    return t;
}

Remembered &remembered()
{
    static Remembered r;
    return r;
}

}   // namespace

int parallelism()
{
    static const int cores = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    return cores;
}

proto::PasswordKeys keysFor(const QByteArray &password, const proto::KdfParams &params)
{
    if (!params.acceptable())
        return proto::PasswordKeys{};
    // The key holds no password: a keyed hash of it under the salt and cost.
    const QByteArray key = proto::hmacSha256(params.encode(), password);
    Remembered &r = remembered();
    std::promise<proto::PasswordKeys> mine;
    {
        std::unique_lock<std::mutex> lock(r.mutex);
        const auto found = r.keys.find(key);
        if (found != r.keys.end()) {
            const std::shared_future<proto::PasswordKeys> pending = found->second;
            lock.unlock();
            return pending.get();
        }
        if (r.keys.size() >= kMaxRemembered)
            r.keys.clear();   // futures still awaited stay alive in their waiters
        r.keys.emplace(key, mine.get_future().share());
    }
    turns().take(params.memoryKiB);
    const proto::PasswordKeys keys = proto::derivePasswordKeys(password, params);
    turns().give(params.memoryKiB);
    mine.set_value(keys);
    if (!keys.valid()) {
        std::lock_guard<std::mutex> lock(r.mutex);
        r.keys.erase(key);
    }
    return keys;
}

}   // namespace PasswordDerivation
