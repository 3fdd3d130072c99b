/*
 * Implements the bootimage command. It reads IN, OUT and two addresses, then lets wrapBootImage
 * write OUT as the 64-byte header followed by IN. On failure it prints wrapBootImage's error text
 * and exits 1; on success it reports the file written.
 */
#include "cli/CliCommand.h"
#include "cli/CommandLine.h"
#include "upgrade/logo/BootImage.h"

static CliCommand bootImageCommand(
    "bootimage", "bootimage IN OUT LOAD_ADDRESS ENTRY_ADDRESS", [](const QStringList &args) {
        CommandLine line("bootimage", QStringLiteral("Writes OUT: the 64-byte boot image header, then IN."));
        line.addArgument(QStringLiteral("IN"), QStringLiteral("the image to wrap (a cramfs image)"));
        line.addArgument(QStringLiteral("OUT"), QStringLiteral("the boot image to write"));
        line.addArgument(QStringLiteral("LOAD_ADDRESS"), QStringLiteral("load address, decimal or 0x hex"));
        line.addArgument(QStringLiteral("ENTRY_ADDRESS"), QStringLiteral("entry point, decimal or 0x hex"));
        int exitCode = 0;
        if (!line.parse(args, &exitCode))
            return exitCode;
        uint32_t load = 0, entry = 0;
        // An address that does not parse ends the run with kUsageError before any file is opened.
        if (!line.readAddressNumber(QStringLiteral("LOAD_ADDRESS"), line.argument(2), &load)
            || !line.readAddressNumber(QStringLiteral("ENTRY_ADDRESS"), line.argument(3), &entry))
            return kUsageError;
        QString error;
        // Any nonzero result from wrapBootImage is a failure, and error holds its text.
        if (wrapBootImage(line.argument(0), line.argument(1), load, entry, &error) != 0) {
            cliErr(QStringLiteral("bootimage: %1\n").arg(error));
            return 1;
        }
        reportField(QStringLiteral("file"), line.argument(1));
        return 0;
    });
