#include "cli/CliCommand.h"

static CliCommand versionCommand("--version", "--version", [](const QStringList &) {
    cliOut(QStringLiteral("quillmark-cli %1\n").arg(QStringLiteral(QUILLMARK_VERSION)));
    return 0;
});
