/*
 * Derives users' password keys on up to four worker threads and caches them by a keyed hash of
 * password and KDF parameters. prepare and whenReady put jobs in a mutex-guarded deque. Workers
 * derive outside the lock and post each result back to the event loop. There finished fills
 * m_known, clears m_pending and runs the callbacks waiting on that key, then the idle waiters once
 * nothing is pending.
 */
#include "KeyStore.h"

#include <algorithm>

KeyStore::KeyStore(EventLoop &loop) : m_loop(loop), m_saltSecret(proto::randomBytes(32))
{
    // hardware_concurrency may report 0 when unknown, which gives one thread; eight cores give
    // four.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    for (unsigned i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { work(); });
}

KeyStore::~KeyStore()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Queued jobs are dropped so workers return at their next wait instead of deriving them; a
        // derivation already running finishes first, and join waits for it.
        m_stopping = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    for (std::thread &t : m_threads)
        t.join();
}

QByteArray KeyStore::sharedSalt(const std::string &user) const
{
    // The secret is made once per KeyStore, so a user gets the same salt on every device for its
    // lifetime; their keys then coincide and are derived once.
    return proto::hmacSha256(m_saltSecret, QByteArray::fromStdString(user)).left(proto::kSaltSize);
}

QByteArray KeyStore::keyOf(const std::string &password, const proto::KdfParams &kdf)
{
    // No password in the key: a keyed hash of it under the salt and cost.
    return proto::hmacSha256(kdf.encode(), QByteArray::fromStdString(password));
}

void KeyStore::prepare(const std::string &password, const proto::KdfParams &kdf, bool urgent)
{
    const QByteArray key = keyOf(password, kdf);
    if (m_known.count(key))
        return;
    // queued is true when the key was already pending, whether still in m_queue or taken by a
    // worker; otherwise the insert marks it pending.
    const bool queued = !m_pending.insert(key).second;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = std::find_if(m_queue.begin(), m_queue.end(), [&](const Job &j) { return j.key == key; });
        // Pending and not urgent: nothing to do. Pending, urgent and still queued: the job is
        // taken out and put at the front. Pending, urgent but absent from the queue: a worker has
        // it.
        if (queued && (!urgent || it == m_queue.end()))
            return;   // queued already, or being derived now
        Job job = it != m_queue.end() ? std::move(*it) : Job{key, QByteArray::fromStdString(password), kdf};
        if (it != m_queue.end())
            m_queue.erase(it);
        if (urgent)
            m_queue.push_front(std::move(job));
        else
            m_queue.push_back(std::move(job));
    }
    m_wake.notify_one();
}

const StoredKeys *KeyStore::find(const std::string &password, const proto::KdfParams &kdf) const
{
    const auto it = m_known.find(keyOf(password, kdf));
    return it == m_known.end() ? nullptr : &it->second;
}

void KeyStore::whenReady(const std::string &password, const proto::KdfParams &kdf, Ready then)
{
    if (const StoredKeys *keys = find(password, kdf))
        return then(*keys);
    m_waiting.emplace(keyOf(password, kdf), std::move(then));
    prepare(password, kdf, true);
}

void KeyStore::whenIdle(std::function<void()> then)
{
    if (m_pending.empty())
        return then();
    m_idleWaiters.push_back(std::move(then));
}

void KeyStore::work()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The predicate guards against spurious wakeups, and m_stopping wins over a non-empty
            // queue.
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Runs without the lock, so other workers and prepare proceed meanwhile.
        const proto::PasswordKeys derived = proto::derivePasswordKeys(job.password, job.kdf);
        const StoredKeys keys{derived.storedKey, derived.serverKey};
        // The result goes back to the loop's thread, the only one that touches m_known, m_pending
        // and the waiters.
        m_loop.post([this, key = job.key, keys] { finished(key, keys); });
    }
}

void KeyStore::finished(const QByteArray &key, const StoredKeys &keys)
{
    m_known[key] = keys;
    m_pending.erase(key);
    ++m_derived;
    const auto range = m_waiting.equal_range(key);
    // Callbacks are moved out and erased before any is called, so one that calls whenReady or
    // prepare again cannot disturb the range being walked.
    std::vector<Ready> ready;
    for (auto it = range.first; it != range.second; ++it)
        ready.push_back(std::move(it->second));
    m_waiting.erase(range.first, range.second);
    for (Ready &then : ready)
        then(keys);
    if (m_pending.empty()) {
        std::vector<std::function<void()>> idle;
        // Swapped out first so the vector is not changed under the loop if a waiter calls
        // whenIdle.
        idle.swap(m_idleWaiters);
        for (auto &then : idle)
            then();
    }
}
