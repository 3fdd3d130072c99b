#pragma once
// Shared parts of the commands that reach an ONVIF device named onvif://HOST[:PORT][/PATH]
// (login, reboot, reset, config): the device's address and user from the command line, the
// password (as for our own devices: QUILLMARK_PASSWORD or standard input), the log-in and its
// report, and the warning that a device is reached over plain HTTP (once per device, on
// standard error).
#include "cli/CommandLine.h"
#include "devices/OnvifRow.h"

#include <QJsonObject>
#include <QStringList>

#include <functional>

// True when the command's words name an ONVIF device (a word starting with onvif://).
bool namesOnvifDevice(const QStringList &args);

// Reads onvif://HOST[:PORT][/PATH]; a usage error naming what and the value when malformed.
bool readOnvifAddress(const CommandLine &line, const QString &what, const QString &text, OnvifAddress *out);

// The password of device commands as text (see kPasswordNotes); false after a usage error.
bool readOnvifPassword(const CommandLine &line, QString *password);

// The member "device" of an ONVIF device: "address" (onvif://...), "host", "port", "user",
// and once logged in "mac", "version", "model", "manufacturer", "serialNo", "https".
QJsonObject onvifDeviceReportJson(const OnvifRowState &state);

// Says on standard error, once per device, that device is reached over plain HTTP.
void warnIfPlainHttp(const OnvifRow &device);

// Logs in to the device at address as user with the password from the environment or standard
// input, reporting "device" and the outcome "login" ("Login Success" or why not, with its code),
// then runs action. Returns kUsageError when the password cannot be read, 1 when the log-in
// fails, else what action returns. The session ends with the device.
int runOnvifLoggedIn(const CommandLine &line, const OnvifAddress &address, const QString &user,
                     const std::function<int(OnvifRow &device)> &action);

// "COMMAND onvif://HOST[:PORT][/PATH] USER": the frame of login, reboot and reset for an ONVIF
// device; declare adds options (reset's --hard), action runs on the logged-in device.
int runOnvifCommand(const char *command, const QString &summary, const QStringList &args,
                    const std::function<void(CommandLine &line)> &declare,
                    const std::function<int(const CommandLine &line, OnvifRow &device)> &action);

// The text of a failed ONVIF call with the device's own reason after it, when that says more
// ("Password is error: Sender not Authorized: SetHostname needs an administrator"), escaped.
QString onvifFailureText(const OnvifError &error);

// Reports a step of an ONVIF device: the outcome text, with the device's reason after a failure.
int reportOnvifStep(const char *name, int result, const OnvifRow &device, const char *success,
                    const char *failure);
