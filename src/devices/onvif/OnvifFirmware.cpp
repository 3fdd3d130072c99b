// OnvifSession: the firmware upgrade (StartFirmwareUpgrade and the HTTP POST of the file).
#include "devices/onvif/OnvifSession.h"

#include "devices/sdk/DeviceSdk.h"

#include <QFileInfo>

int OnvifSession::upgradeFirmware(const QString &path, QString *newVersion,
                                  const std::function<void(const QString &)> &step)
{
    // The lock is held for the whole upgrade, including the delay and the wait for the device to
    // come back, so no other locked call on this session runs in between.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto tell = [&](const QString &stage) {
        if (step)
            step(stage);
    };
    const QFileInfo file(path);
    // The file is checked before StartFirmwareUpgrade, so an unreadable, empty or oversized file
    // never puts the device into upgrade mode.
    if (!file.isFile() || !file.isReadable())
        return fail(ONVIF_INVALID_VALUE, QStringLiteral("cannot read %1").arg(path));
    if (file.size() <= 0 || file.size() > kMaxFirmwareBytes)
        return fail(ONVIF_INVALID_VALUE, QStringLiteral("%1 has %2 bytes; a firmware file has 1 to %3")
                                             .arg(path)
                                             .arg(file.size())
                                             .arg(kMaxFirmwareBytes));
    OnvifUploadTarget target;
    int result = startFirmwareUpgrade(&target);
    // Result codes above 0 mean success. 0 or below is a failure code that is passed straight up.
    if (result <= 0)
        return result;
    QUrl uri;
    // The upload address comes from the device. Only http(s) without user info is accepted, and
    // its host is replaced by the session's host.
    if (!deviceTransferUrl(target.uri, &uri))
        return fail(ONVIF_BAD_ANSWER, QStringLiteral("\"%1\" is no http(s) upload address").arg(target.uri.left(200)));
    if (target.delayMs > 0) {
        // The delay is rounded up to whole seconds: 1500 ms is shown as (1500 + 999) / 1000 = 2 s.
        tell(QStringLiteral("waiting %1 s before the upload").arg((target.delayMs + 999) / 1000));
        if (!waitMs(target.delayMs))
            return fail(ONVIF_CANCELLED, QStringLiteral("stopped"));
    }
    tell(QStringLiteral("uploading %1 bytes").arg(file.size()));
    OnvifHttpRequest request = transferRequest(uri, OnvifHttpRequest::Upload);
    request.uploadPath = path;
    // An upload has no overall time limit. Instead, silenceMs stops it once no byte moves either
    // way for that long. The device's reply is capped at 64 KiB.
    request.totalMs = 0;
    request.silenceMs = m_timeouts.uploadSilenceMs;
    request.maxAnswerBytes = 64 * 1024;
    const OnvifHttpAnswer answer = m_http.exchange(request);
    // transferOutcome maps the transport outcome, and a 401, to a code. Any other HTTP status
    // still needs the checks below.
    if ((result = transferOutcome(answer, QStringLiteral("the upload"))) <= 0)
        return result;
    // 415 is tested before the general 2xx range check so that it gets its own code.
    if (answer.status == 415)
        return fail(ONVIF_FIRMWARE_REFUSED, QStringLiteral("the device found the file invalid: %1")
                                                .arg(QString::fromUtf8(answer.body.left(300)).trimmed()));
    if (answer.status < 200 || answer.status > 299)
        return fail(ONVIF_HTTP_ERROR, QStringLiteral("the upload was answered with HTTP status %1: %2")
                                          .arg(answer.status)
                                          .arg(QString::fromUtf8(answer.body.left(300)).trimmed()));
    tell(QStringLiteral("the device installs the firmware"));
    return awaitComeback(target.downTimeMs, newVersion);
}

// After an upload the device goes away for about its ExpectedDownTime: it counts as back once
// it answered again after having been away, or after that time has passed; its version is then
// read.
int OnvifSession::awaitComeback(int downTimeMs, QString *newVersion)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    // The device counts as back once it answers after having been away, or after expected has
    // passed. Past giveUp it has failed. For example, downTimeMs 60000 with comebackExtraMs 120000
    // expects it at 60 s and gives up at 180 s.
    const Clock::time_point expected = start + std::chrono::milliseconds(downTimeMs);
    const Clock::time_point giveUp = expected + std::chrono::milliseconds(m_timeouts.comebackExtraMs);
    // While the device is down, each probe should fail quickly, so exchange and connect timeouts
    // are capped at 3 s and 2 s. The saved values are restored on every way out of the loop.
    const OnvifTimeouts saved = m_timeouts;
    m_timeouts.exchangeMs = std::min(m_timeouts.exchangeMs, 3000);
    m_timeouts.connectMs = std::min(m_timeouts.connectMs, 2000);
    bool wasAway = false;
    int result = 0;
    while (true) {
        OnvifDeviceInformation info;
        result = getDeviceInformation(&info);
        // An answer given before the device went away, and before the expected down time has
        // passed, is not taken as the new firmware running.
        if (result > 0 && (wasAway || Clock::now() >= expected)) {
            m_information = info;
            if (newVersion)
                *newVersion = info.firmwareVersion;
            m_timeouts = saved;
            return succeed();
        }
        // Waiting cannot clear a refused login, a changed key or a cancel, so these end the wait
        // at once.
        if (result == SDK_LOGIN_BAD_PASSWORD || result == SDK_LOGIN_KEY_CHANGED || result == ONVIF_CANCELLED)
            break;
        if (result <= 0)
            wasAway = true;
        if (Clock::now() >= giveUp) {
            result = fail(ONVIF_NOT_BACK, QStringLiteral("the device did not answer again within %1 s of the upload")
                                              .arg(std::chrono::duration_cast<std::chrono::seconds>(giveUp - start).count()));
            break;
        }
        // waitMs returning false means the caller stopped the wait.
        if (!waitMs(m_timeouts.pollMs)) {
            result = fail(ONVIF_CANCELLED, QStringLiteral("stopped"));
            break;
        }
    }
    m_timeouts = saved;
    return result;
}
