#include "cli/CliCommand.h"
#include "cli/DeviceAccess.h"
#include "maintenance/DeviceOperations.h"

static CliCommand loginCommand(
    "login", "login ADDR PORT USER   (password from QUILLMARK_PASSWORD or standard input)",
    [](const QStringList &args) {
        DEV_INFO record{};
        if (!deviceFromArguments(args, &record))
            return 2;
        const bool loggedIn = loginAndReport(record);
        logoutDevice(record);
        return loggedIn ? 0 : 1;
    });
