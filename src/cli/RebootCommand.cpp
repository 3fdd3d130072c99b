#include "cli/CliCommand.h"
#include "cli/DeviceAccess.h"
#include "devices/session/LoginLogout.h"
#include "maintenance/DeviceOperations.h"

static CliCommand rebootCommand(
    "reboot", "reboot ADDR PORT USER  (password from QUILLMARK_PASSWORD or standard input)",
    [](const QStringList &args) {
        return runLoggedIn("reboot", QStringLiteral("Logs in to a device and restarts it."), args,
                           [](DEV_INFO &record) {
                               if (!rebootDevice(record)) {
                                   reportStep("reboot", false, QT_TRANSLATE_NOOP("LeftWidget", "Reboot Failed"));
                                   logoutDevice(record);
                                   return 1;
                               }
                               reportStep("reboot", true, QT_TRANSLATE_NOOP("LeftWidget", "Reboot Success"));
                               return 0;
                           });
    });
