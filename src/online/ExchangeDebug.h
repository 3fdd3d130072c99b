#pragma once
// The debug lines of the update-server exchanges ("GetVersionInfo::...", "StartDownload::..."),
// in the logging category "quillmark.online": off unless asked for (quillmark-cli --verbose, or
// QT_LOGGING_RULES="quillmark.*.debug=true"), so standard error stays for what the user reads.
#include "online/HttpPost.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(onlineLog)

// "<exchange>::<text>" on the debug output.
void exchangeDebug(const char *exchange, const char *text);
// The debug line for a failed step of the HTTP client, with its reason.
void exchangeStepFailed(const char *exchange, const HttpPostOutcome &outcome);
// The debug line for an answer status other than 200.
void exchangeStatus(const char *exchange, long status);
