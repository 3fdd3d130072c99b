#include "cli/CliCommand.h"
#include "cli/DeviceAccess.h"
#include "devices/session/LoginLogout.h"
#include "maintenance/DeviceOperations.h"

static CliCommand resetCommand(
    "reset", "reset ADDR PORT USER   (factory reset; password from QUILLMARK_PASSWORD or standard input)",
    [](const QStringList &args) {
        return runLoggedIn("reset", QStringLiteral("Logs in to a device and resets it to its factory configuration."),
                           args, [](DEV_INFO &record) {
                               const bool done = factoryResetSucceeded(
                                   writeFactoryReset(record.lLoginID, RESET_TIMEOUT_MS));
                               reportStep("reset", done,
                                          done ? QT_TRANSLATE_NOOP("LeftWidget", "Reset Config Success")
                                               : QT_TRANSLATE_NOOP("LeftWidget", "Reset config unsuccessful"));
                               logoutDevice(record);
                               return done ? 0 : 1;
                           });
    });
