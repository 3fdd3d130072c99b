/*
 * Writes the update exchanges' debug lines to the quillmark.online category, each one starting
 * with the exchange's name.
 */
#include "online/ExchangeDebug.h"

#include <QtDebug>

// QtInfoMsg turns on info messages and above by default, so these qCDebug lines stay off until
// enabled.
Q_LOGGING_CATEGORY(onlineLog, "quillmark.online", QtInfoMsg)

void exchangeDebug(const char *exchange, const char *text)
{
    qCDebug(onlineLog, "%s::%s", exchange, text);
}

void exchangeStepFailed(const char *exchange, const HttpPostOutcome &outcome)
{
    static const char *const kSteps[] = {"", "create request failed", "add header failed",
                                         "send failed", "receive response failed", "read data failed"};
    // Entry 0 of kSteps is empty.
    qCDebug(onlineLog, "%s::%s: %s", exchange, kSteps[outcome.failedStep], outcome.error.c_str());
}

void exchangeStatus(const char *exchange, long status)
{
    qCDebug(onlineLog, "%s::status code %ld", exchange, status);
}
