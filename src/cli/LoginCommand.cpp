#include "cli/CliCommand.h"
#include "cli/DeviceAccess.h"
#include "devices/session/LoginLogout.h"

static CliCommand loginCommand(
    "login", "login ADDR PORT USER   (password from QUILLMARK_PASSWORD or standard input)",
    [](const QStringList &args) {
        return runLoggedIn("login", QStringLiteral("Logs in to a device and out again; prints \"Login Success\" "
                                                   "or why the log-in failed."),
                           args, [](DEV_INFO &record) {
                               logoutDevice(record);
                               return 0;
                           });
    });
