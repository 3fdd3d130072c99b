#pragma once
// The debug lines of the update-server exchanges ("GetVersionInfo::...", "StartDownload::...").
#include "online/HttpPost.h"

// "<exchange>::<text>" on the debug output.
void exchangeDebug(const char *exchange, const char *text);
// The debug line for a failed step of the HTTP client, with its reason.
void exchangeStepFailed(const char *exchange, const HttpPostOutcome &outcome);
// The debug line for an answer status other than 200.
void exchangeStatus(const char *exchange, long status);
