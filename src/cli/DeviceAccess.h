#pragma once
// Shared parts of the device commands of quillmark-cli (login, reboot, reset): reading
// ADDR PORT USER and the password, and logging in.
#include "devices/DeviceRecords.h"

#include <QStringList>

// Fills record from args (ADDR PORT USER) and the password, which comes from the environment
// variable QUILLMARK_PASSWORD or else from the first line of standard input (never from the
// command line, where other users could read it). On a bad argument prints why and returns
// false.
bool deviceFromArguments(const QStringList &args, DEV_INFO *record);

// Logs in and prints "Login Success" or the reason it failed.
bool loginAndReport(DEV_INFO &record);

// Prints text translated in the device panel's context, on its own line.
void reportLine(const char *text);
