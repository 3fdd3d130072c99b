/*
 * Reads the update-server exchange limits from the Online settings, each checked as a whole number
 * within its own range. An empty or unusable setting falls back to the default.
 */
#include "online/ExchangeSettings.h"

#include "online/UpdateServerSetting.h"

#include <QtDebug>

namespace {

// Online/<key> as a whole number from minimum to maximum, else fallback (with a warning when
// the value is set but unusable).
int64_t numberSetting(const char *key, int64_t minimum, int64_t maximum, int64_t fallback)
{
    const QString text = onlineSetting(QString::fromLatin1(key)).trimmed();
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    // toLongLong accepts a leading sign, so the first-character check also refuses "+5000" and
    // "-1". "45s" fails ok, and "5000000" exceeds the ListTimeLimit maximum; each of these gives a
    // warning and the fallback.
    if (!ok || !text.front().isDigit() || value < minimum || value > maximum) {
        qWarning("Online/%s: ignoring '%s' (a whole number from %lld to %lld expected)", key,
                 qPrintable(text), static_cast<long long>(minimum), static_cast<long long>(maximum));
        return fallback;
    }
    return value;
}

}   // namespace

ExchangeLimits exchangeLimitsFromConfig()
{
    ExchangeLimits limits;
    limits.maxFirmwareBytes = numberSetting("MaxFirmwareSize", 1, INT64_MAX, kDefaultMaxFirmwareBytes);
    // Each time limit falls back to the value ExchangeLimits holds by default, so an unset key
    // leaves that default as it is.
    limits.versionTotal = std::chrono::milliseconds(
        numberSetting("ListTimeLimit", 1000, 3600000, limits.versionTotal.count()));
    limits.downloadTotal = std::chrono::milliseconds(
        numberSetting("DownloadTimeLimit", 1000, 86400000, limits.downloadTotal.count()));
    return limits;
}
