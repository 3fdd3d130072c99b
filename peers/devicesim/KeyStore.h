#pragma once
// The users' password keys of the simulated devices (docs/device-protocol.md, "Passwords"). A
// device keeps, for each user, StoredKey and ServerKey, never the password nor anything that logs
// in without it, and derives them when the password is set. So does the simulator: keys are
// derived on threads of their own, never on the event loop (a derivation takes tens of
// milliseconds and 19 MiB; a fleet's first log-ins must not wait for one another), and
// remembered by password, salt and cost, so devices whose users share all three derive them once
// (a fleet with shared salts, see sharedSalt()).
//
// Everything but the worker threads runs on the event loop's thread.
#include "EventLoop.h"
#include "devices/protocol/Proof.h"

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// What a device stores of a user's password.
struct StoredKeys {
    QByteArray storedKey;
    QByteArray serverKey;
    bool valid() const { return storedKey.size() == proto::kKeySize && serverKey.size() == proto::kKeySize; }
};

class KeyStore {
public:
    using Ready = std::function<void(const StoredKeys &)>;

    explicit KeyStore(EventLoop &loop);
    ~KeyStore();
    KeyStore(const KeyStore &) = delete;
    KeyStore &operator=(const KeyStore &) = delete;

    // A salt the whole fleet gives the user (made from a secret of this process and the name).
    QByteArray sharedSalt(const std::string &user) const;

    // Queues the derivation of these keys unless they are known or queued; urgent ones go first.
    void prepare(const std::string &password, const proto::KdfParams &kdf, bool urgent = false);
    // The keys once derived, else nullptr.
    const StoredKeys *find(const std::string &password, const proto::KdfParams &kdf) const;
    // Calls then with the keys: now when they are known, else on a later turn once derived (ahead
    // of what is queued). Keys that could not be derived come as invalid ones.
    void whenReady(const std::string &password, const proto::KdfParams &kdf, Ready then);
    // Calls then once nothing is queued or being derived (now, if nothing is).
    void whenIdle(std::function<void()> then);
    // Keys derived so far.
    size_t derived() const { return m_derived; }

private:
    struct Job {
        QByteArray key;
        QByteArray password;
        proto::KdfParams kdf;
    };
    static QByteArray keyOf(const std::string &password, const proto::KdfParams &kdf);
    void work();
    void finished(const QByteArray &key, const StoredKeys &keys);

    EventLoop &m_loop;
    const QByteArray m_saltSecret;
    // The loop's thread only.
    std::map<QByteArray, StoredKeys> m_known;
    std::set<QByteArray> m_pending;   // queued or being derived
    std::multimap<QByteArray, Ready> m_waiting;
    std::vector<std::function<void()>> m_idleWaiters;
    size_t m_derived = 0;
    // Shared with the workers.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};
