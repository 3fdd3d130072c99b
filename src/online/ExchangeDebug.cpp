#include "online/ExchangeDebug.h"

#include <QtDebug>

void exchangeDebug(const char *exchange, const char *text)
{
    qDebug("%s::%s", exchange, text);
}

void exchangeStepFailed(const char *exchange, const HttpPostOutcome &outcome)
{
    static const char *const kSteps[] = {"", "create request failed", "add header failed",
                                         "send failed", "receive response failed", "read data failed"};
    qDebug("%s::%s: %s", exchange, kSteps[outcome.failedStep], outcome.error.c_str());
}

void exchangeStatus(const char *exchange, long status)
{
    qDebug("%s::status code %ld", exchange, status);
}
