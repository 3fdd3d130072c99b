#include "cli/CliCommand.h"
#include "cli/DeviceAccess.h"
#include "cli/OnvifAccess.h"
#include "devices/DeviceKind.h"
#include "devices/session/LoginLogout.h"
#include "maintenance/DeviceOperations.h"

static CliCommand rebootCommand(
    "reboot",
    "reboot ADDR PORT USER | reboot onvif://HOST[:PORT][/PATH] USER  (password from QUILLMARK_PASSWORD or "
    "standard input)",
    [](const QStringList &args) {
        const QString summary = QStringLiteral("Logs in to a device and restarts it.");
        // The route is chosen from the raw arguments, before any of them are parsed.
        if (namesOnvifDevice(args))
            return runOnvifCommand("reboot", summary, args, {}, [](const CommandLine &, OnvifRow &device) {
                return reportOnvifStep("reboot", rebootOnvifDevice(device), device,
                                       QT_TRANSLATE_NOOP("LeftWidget", "Reboot Success"),
                                       QT_TRANSLATE_NOOP("LeftWidget", "Reboot Failed"));
            });
        return runLoggedIn("reboot", summary, args, [](DEV_INFO &record) {
            // On failure the session is logged out before the command returns 1.
            if (!rebootDevice(record)) {
                reportStep("reboot", false, QT_TRANSLATE_NOOP("LeftWidget", "Reboot Failed"));
                logoutDevice(record);
                return 1;
            }
            reportStep("reboot", true, QT_TRANSLATE_NOOP("LeftWidget", "Reboot Success"));
            return 0;
        });
    });
