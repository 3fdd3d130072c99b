/*
 * Implements "--version": after the usual option parsing it reports the QUILLMARK_VERSION the
 * program was built with.
 */
#include "cli/CliCommand.h"
#include "cli/CommandLine.h"

static CliCommand versionCommand("--version", "--version", [](const QStringList &args) {
    CommandLine line("--version", QStringLiteral("Prints the version of quillmark-cli."));
    int exitCode = 0;
    if (!line.parse(args, &exitCode))
        return exitCode;
    reportField(QStringLiteral("version"), QStringLiteral(QUILLMARK_VERSION),
                QStringLiteral("quillmark-cli %1\n").arg(QStringLiteral(QUILLMARK_VERSION)));
    return 0;
});
