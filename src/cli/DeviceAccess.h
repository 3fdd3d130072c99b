#pragma once
// Shared parts of the device commands of quillmark-cli (login, reboot, reset): reading
// ADDR PORT USER and the password, and logging in.
#include "devices/records/DeviceRecords.h"

#include <QStringList>

#include <functional>

// The common frame of a device command. Fills a record from args (ADDR PORT USER) and the
// password, which comes from the environment variable QUILLMARK_PASSWORD or else from the first
// line of standard input (never from the command line, where other users could read it). Logs
// in, printing "Login Success" or the reason it failed, then runs action on the logged-in record;
// action decides whether to log out (a rebooted device has no session left). Returns 2 for a bad
// argument (after printing why), 1 when the login fails, else what action returns.
int runLoggedIn(const QStringList &args, const std::function<int(DEV_INFO &)> &action);

// The same for a device given as address, port and user (commands with options of their own).
int runLoggedInAt(const QString &address, uint16_t port, const QString &user,
                  const std::function<int(DEV_INFO &)> &action);

// Prints text translated in the device panel's context, on its own line.
void reportLine(const char *text);

// The password of device commands: QUILLMARK_PASSWORD, else the first line of standard input.
QString devicePassword();

// A record for a device at address and port, with user and password; false (after printing why)
// when a text does not fit its field.
bool deviceRecordFor(const QString &address, uint16_t port, const QString &user,
                     const QString &password, DEV_INFO *record);
