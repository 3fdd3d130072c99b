#include "devices/sdk/UpgradeTransfer.h"

#include "devices/protocol/Bytes.h"

#include <QtDebug>

using namespace proto;

namespace {

constexpr int kSendTimeoutMs = 30000;   // one data frame, or the device's check of the file
constexpr int kSessionWaitMs = 10000;   // for another call on the same session to finish

// The final position for a device's answer that is not plain success.
int failurePosition(int32_t code)
{
    return code < -2 ? code : -2;
}

}   // namespace

UpgradeTransfer::UpgradeTransfer(int handle, std::shared_ptr<DeviceSession> session,
                                 std::unique_ptr<QFile> file, SdkUpgradeProgress callback,
                                 void *user, int idleTimeoutMs)
    : m_handle(handle), m_session(std::move(session)), m_file(std::move(file)),
      m_callback(callback), m_user(user), m_idleTimeoutMs(idleTimeoutMs)
{
}

UpgradeTransfer::~UpgradeTransfer()
{
    cancel();
    join();
}

void UpgradeTransfer::start()
{
    m_thread = std::thread([this] { run(); });
}

void UpgradeTransfer::join()
{
    if (!m_thread.joinable())
        return;
    if (onJobThread())
        m_thread.detach();   // destroyed from its own last callback: the thread only returns now
    else
        m_thread.join();
}

void UpgradeTransfer::report(int total, int position)
{
    if (!m_cancelled && m_callback)
        m_callback(0, m_handle, total, position, m_user);
}

void UpgradeTransfer::run()
{
    DeviceSession::Lock lock = m_session->acquire(Deadline(kSessionWaitMs));
    if (!lock.owns_lock()) {
        finish(-2);
        return;
    }
    if (!streamFile(lock))
        return;
    followBurning(lock);
}

bool UpgradeTransfer::streamFile(DeviceSession::Lock &lock)
{
    const qint64 total = m_file->size();
    QByteArray chunk(kMaxUpgradeChunk, Qt::Uninitialized);
    qint64 sent = 0;
    int lastPercent = -1;
    while (sent < total) {
        if (m_cancelled)
            return false;
        const qint64 n = m_file->read(chunk.data(), std::min<qint64>(kMaxUpgradeChunk, total - sent));
        if (n <= 0) {
            qWarning() << "upgrade: cannot read" << m_file->fileName();
            finish(-2);
            return false;
        }
        if (m_session->send(lock, MSG_UPGRADE_DATA, chunk.left(int(n)), Deadline(kSendTimeoutMs))
            != IoStatus::Ok) {
            finish(-2);
            return false;
        }
        sent += n;
        const int percent = int(sent * 100 / total);
        if (percent != lastPercent) {
            lastPercent = percent;
            report(int(total), int(sent));
        }
    }
    const Reply end = m_session->exchange(lock, MSG_UPGRADE_END, QByteArray(), Deadline(kSendTimeoutMs));
    if (end.transport != Reply::Ok) {
        finish(-2);
        return false;
    }
    if (end.result != 1) {
        finish(failurePosition(end.result));
        return false;
    }
    return true;
}

void UpgradeTransfer::followBurning(DeviceSession::Lock &lock)
{
    for (;;) {
        // Short waits, so that a cancel ends the thread soon.
        const Deadline idle(m_idleTimeoutMs);
        bool ready = false;
        while (!ready && !idle.expired() && !m_cancelled && !m_session->broken())
            ready = m_session->waitForData(lock, Deadline(std::min(200, idle.remainingMs())));
        if (m_cancelled)
            return;
        Frame frame;
        const ReadStatus status = ready ? m_session->receive(lock, &frame, Deadline(kSendTimeoutMs))
                                        : ReadStatus::Timeout;
        if (status != ReadStatus::Ok) {
            // A session logged out meanwhile can no longer confirm the burning: without the
            // device's result over the session the upgrade counts as failed (the plain status
            // channel cannot vouch for it).
            finish(-2);
            return;
        }
        if (frame.payload.size() < 4)
            continue;
        const int32_t value = getI32(reinterpret_cast<const uint8_t *>(frame.payload.constData()));
        if (frame.header.messageId == MSG_UPGRADE_PROGRESS) {
            report(-1, std::clamp(value, 0, 100));
        } else if (frame.header.messageId == MSG_UPGRADE_RESULT) {
            finish(value == -1 ? -1 : failurePosition(value));
            return;
        }
    }
}
