/*
 * Logs a set of ONVIF rows in on background threads and reports each outcome back on the object's
 * thread. start gathers the rows' OnvifRow objects, opens a job on the table's records and
 * launches a run thread that shares the rows among up to kParallel threads; each outcome is queued
 * as rowDone, then finished once the run ends. A records generation taken at start drops outcomes
 * that arrive after the generation has changed, and waitForAll joins every run.
 */
#include "devices/session/OnvifRowLogins.h"

#include "devices/DeviceKind.h"
#include "devices/session/LoginMessages.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <atomic>

OnvifRowLogins::OnvifRowLogins(DeviceTable &rows, QObject *parent)
    : QObject(parent), m_rows(rows)
{
}

OnvifRowLogins::~OnvifRowLogins()
{
    // The owner is going away: its slots hear nothing more.
    disconnect(this, nullptr, nullptr, nullptr);
    waitForAll();
}

void OnvifRowLogins::waitForAll()
{
    for (std::thread &run : m_runs)
        run.join();
    m_runs.clear();
    // The outcomes the workers queued arrive now, before anyone relies on the rows.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void OnvifRowLogins::start(const QList<int> &rows, const QString &user, const QString &password)
{
    struct Job {
        int row;
        std::shared_ptr<OnvifRow> device;
    };
    auto jobs = std::make_shared<std::vector<Job>>();
    for (const int row : rows) {
        // Rows that are not ONVIF rows are skipped without a report.
        if (std::shared_ptr<OnvifRow> device = onvifRowOf(m_rows, row))
            jobs->push_back({row, std::move(device)});
    }
    // An outcome is emitted only if the records still have this generation when it arrives on the
    // object's thread.
    const uint64_t generation = m_rows.records().generation();
    // m_running counts runs whose final event has not yet been handled; m_runs is joined only when
    // it reaches zero.
    ++m_running;
    m_rows.records().beginJob();
    m_runs.emplace_back([this, jobs, user, password, generation] {
        // next is shared by the threads of this run: each fetch-and-increment hands out one job
        // index, so each row is logged in once. With 5 jobs and parallel at 3, the run thread and
        // two workers take indices 0 to 4 as each becomes free.
        std::atomic<size_t> next{0};
        const auto work = [&] {
            for (size_t i = next++; i < jobs->size(); i = next++) {
                const Job &job = (*jobs)[i];
                job.device->keepCredentials(user, password);
                const bool loggedIn = loginOnvifRow(m_rows, job.row, *job.device, user, password) > 0;
                // The RTSP addresses, for the export; a device without a media service has none.
                if (const std::shared_ptr<OnvifSession> session = loggedIn ? job.device->session() : nullptr) {
                    std::vector<OnvifStream> streams;
                    if (session->getStreams(&streams) > 0)
                        job.device->setStreams(streams);
                }
                // The status text is built on the worker thread and captured by value for the
                // queued call.
                const QString status = loggedIn ? QCoreApplication::translate("DeviceLogin", "Login Success")
                                                : onvifResultText(job.device->state().lastError);
                QMetaObject::invokeMethod(
                    this, [this, generation, row = job.row, loggedIn, status] {
                        if (generation == m_rows.records().generation())
                            emit rowDone(row, loggedIn, status);
                    },
                    Qt::QueuedConnection);
            }
        };
        std::vector<std::thread> workers;
        // With no jobs, parallel is 0: no worker starts, work returns at once, and only finished
        // is posted.
        const size_t parallel = std::min<size_t>(kParallel, jobs->size());
        for (size_t i = 1; i < parallel; ++i)
            workers.emplace_back(work);
        work();
        for (std::thread &worker : workers)
            worker.join();
        QMetaObject::invokeMethod(
            this, [this] {
                --m_running;
                m_rows.records().endJob();
                if (m_running == 0) {
                    // Every run has posted its last event: their threads are ending.
                    for (std::thread &run : m_runs)
                        run.join();
                    m_runs.clear();
                }
                // finished is emitted once per run, so overlapping calls to start emit it more
                // than once.
                emit finished();
            },
            Qt::QueuedConnection);
    });
}
