/*
 * Registers the quillmark-cli subcommand zipdir, which packs the files of DIR into ARCHIVE through
 * zipDirectory and, on success, reports the archive path as the field "file".
 */
#include "cli/CliCommand.h"
#include "cli/CommandLine.h"
#include "upgrade/logo/ZipDirectory.h"

static CliCommand zipDirCommand("zipdir", "zipdir DIR ARCHIVE", [](const QStringList &args) {
    CommandLine line("zipdir", QStringLiteral("Packs the files of a folder into a zip archive under their bare "
                                              "names."));
    line.addArgument(QStringLiteral("DIR"), QStringLiteral("the folder to pack"));
    line.addArgument(QStringLiteral("ARCHIVE"), QStringLiteral("the archive to write"));
    int exitCode = 0;
    // When parse returns false, the command stops with whatever code parse left in exitCode, which
    // starts at 0.
    if (!line.parse(args, &exitCode))
        return exitCode;
    QString error;
    // Any non-zero result of zipDirectory is a failure: the text it put in error goes to cliErr
    // and the command exits with 1.
    if (zipDirectory(line.argument(0), line.argument(1), &error) != 0) {
        cliErr(QStringLiteral("zipdir: %1\n").arg(error));
        return 1;
    }
    reportField(QStringLiteral("file"), line.argument(1));
    return 0;
});
