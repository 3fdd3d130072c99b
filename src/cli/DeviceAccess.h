#pragma once
// Shared parts of the commands that log in to a device (login, reboot, reset, check-update):
// the device's address, port and user, the password, and logging in.
#include "cli/CommandLine.h"
#include "devices/records/DeviceRecords.h"

#include <QStringList>

#include <functional>

constexpr uint16_t kDeviceTcpPort = 34567;

// Where the password comes from, for --help: QUILLMARK_PASSWORD, else the first line of
// standard input, asked for without echo at a terminal; never from the command line, where
// other users could read it.
extern const char kPasswordNotes[];

// The frame of "COMMAND ADDR PORT USER": reads the arguments, the password, logs in, reporting
// the device (member "device": its address, port, user and, once logged in, what the log-in
// read) and "Login Success" or the reason it failed (member "login"), then runs action on the logged-in record; action
// decides whether to log out (a rebooted device has no session left). Returns kUsageError for
// a command line it cannot use (after printing why), 1 when the login fails, else what action
// returns.
int runLoggedIn(const char *command, const QString &summary, const QStringList &args,
                const std::function<int(DEV_INFO &)> &action);

// The same for a device already read from the command line. userWhat names the user's
// argument in messages ("USER", "--user").
int runLoggedInAt(const CommandLine &line, Ipv4Word address, uint16_t port, const QString &user,
                  const QString &userWhat, const std::function<int(DEV_INFO &)> &action);

// The password of device commands (see kPasswordNotes); false after a usage error.
bool readDevicePassword(const CommandLine &line, QByteArray *password);

// A record for a device at address and port, with user and password; false (after a usage
// error) when a text does not fit its field.
bool deviceRecordFor(const CommandLine &line, Ipv4Word address, uint16_t port, const QString &user,
                     const QString &userWhat, const QByteArray &password, DEV_INFO *record);

// The option --user USER of the commands that log in, and its value ("admin" when not given).
void addUserOption(CommandLine &line);
QString userOption(const CommandLine &line);

// Reports the outcome of a step as member name (see reportOutcome), its text translated in the
// device panel's context.
void reportStep(const char *name, bool ok, const char *text);
