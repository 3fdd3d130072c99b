#include "cli/CliCommand.h"
#include "cli/DeviceAccess.h"
#include "cli/OnvifAccess.h"
#include "devices/session/LoginLogout.h"

static CliCommand loginCommand(
    "login",
    "login ADDR PORT USER | login onvif://HOST[:PORT][/PATH] USER   (password from QUILLMARK_PASSWORD or "
    "standard input)",
    [](const QStringList &args) {
        const QString summary = QStringLiteral("Logs in to a device and out again; prints \"Login Success\" or "
                                               "why the log-in failed.");
        if (namesOnvifDevice(args))
            return runOnvifCommand("login", summary, args, {}, [](const CommandLine &, OnvifRow &) { return 0; });
        return runLoggedIn("login", summary, args, [](DEV_INFO &record) {
            logoutDevice(record);
            return 0;
        });
    });
