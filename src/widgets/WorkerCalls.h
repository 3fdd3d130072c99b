#pragma once
// Runs blocking calls (a device's answer, a download) off the user-interface thread and hands
// each result back on the owner's thread, so a widget asks and shows while the work runs.
//
//     WorkerCalls calls{this};                       // a member of the widget
//     calls.run<int>([device] { return setOnvifTime(*device); },
//                    [this](int result) { showResult(result); });
//
// The work must hold what it uses (shared pointers, copies): it may outlive the request. The
// destructor waits for calls still running (they end within their own time-outs); results
// that arrive after the owner is gone are dropped.
#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <thread>

class WorkerCalls {
public:
    explicit WorkerCalls(QObject *owner) : m_owner(owner) {}
    ~WorkerCalls()
    {
        for (Call &call : m_calls)
            call.thread.join();
    }
    WorkerCalls(const WorkerCalls &) = delete;
    WorkerCalls &operator=(const WorkerCalls &) = delete;

    template <class Result>
    void run(std::function<Result()> work, std::function<void(Result)> done)
    {
        reapEnded();
        auto ended = std::make_shared<std::atomic<bool>>(false);
        QObject *owner = m_owner;
        m_calls.push_back({std::thread([owner, ended, work = std::move(work), done = std::move(done)] {
                               Result result = work();
                               QMetaObject::invokeMethod(
                                   owner, [done, result] { done(result); },
                                   Qt::QueuedConnection);
                               *ended = true;
                           }),
                           ended});
    }

    // Calls whose results have not been handed back yet may still be running.
    bool busy()
    {
        reapEnded();
        return !m_calls.empty();
    }

private:
    struct Call {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };

    void reapEnded()
    {
        for (auto it = m_calls.begin(); it != m_calls.end();) {
            if (*it->ended) {
                it->thread.join();
                it = m_calls.erase(it);
            } else {
                ++it;
            }
        }
    }

    QObject *m_owner;
    std::list<Call> m_calls;
};
