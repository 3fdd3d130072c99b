#include "cli/CliCommand.h"
#include "upgrade/logo/ZipDirectory.h"

static CliCommand zipDirCommand("zipdir", "zipdir DIR ARCHIVE", [](const QStringList &args) {
    if (args.size() != 2) {
        cliErr(QStringLiteral("usage: quillmark-cli zipdir DIR ARCHIVE\n"));
        return 2;
    }
    QString error;
    if (zipDirectory(args[0], args[1], &error) != 0) {
        cliErr(QStringLiteral("zipdir: %1\n").arg(error));
        return 1;
    }
    return 0;
});
