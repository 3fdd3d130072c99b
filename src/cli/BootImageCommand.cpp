#include "cli/CliAddress.h"
#include "cli/CliCommand.h"
#include "upgrade/logo/BootImage.h"

static CliCommand bootImageCommand("bootimage", "bootimage IN OUT LOAD ENTRY", [](const QStringList &args) {
    uint32_t load = 0, entry = 0;
    if (args.size() != 4 || !parseAddress(args[2], load) || !parseAddress(args[3], entry)) {
        cliErr(QStringLiteral("usage: quillmark-cli bootimage IN OUT LOAD ENTRY  (addresses decimal or 0x hex)\n"));
        return 2;
    }
    QString error;
    if (wrapBootImage(args[0], args[1], load, entry, &error) != 0) {
        cliErr(QStringLiteral("bootimage: %1\n").arg(error));
        return 1;
    }
    return 0;
});
