/*
 * Registers the cramfs command, which turns a folder into a compressed ROM file system image
 * through makeCramfs. The command line gives the source and image paths, an optional thread count
 * that goes into CramfsOptions, and a switch that asks for a listing of the stored entries. The
 * listing goes straight to standard output, or in JSON mode into a memory stream that becomes the
 * list "listing" once the image is built.
 */
#include "base/InputText.h"
#include "base/LocalText.h"
#include "cli/CliCommand.h"
#include "cli/CommandLine.h"
#include "upgrade/cramfs/BlockCompressor.h"
#include "upgrade/cramfs/Cramfs.h"

#include <QJsonArray>

#include <cstdio>
#include <cstdlib>

static CliCommand cramfsCommand("cramfs", "cramfs [--list] [--threads N] SRC IMAGE", [](const QStringList &args) {
    CommandLine line("cramfs", QStringLiteral("Makes a compressed ROM file system image of a folder."));
    line.addArgument(QStringLiteral("SRC"), QStringLiteral("the folder to store"));
    line.addArgument(QStringLiteral("IMAGE"), QStringLiteral("the image to write"));
    line.addSwitch(QStringLiteral("list"), QStringLiteral("list the entries on standard output"));
    line.addOption(QStringLiteral("threads"), QStringLiteral("N"),
                   QStringLiteral("compression threads: 0 (one per core, the default) to %1")
                       .arg(BlockCompressor::kMaxThreads));
    int exitCode = 0;
    if (!line.parse(args, &exitCode))
        return exitCode;
    CramfsOptions options;
    if (line.isSet(QStringLiteral("threads"))) {
        uint64_t threads = 0;
        // The range check runs before the cast to int, so options.threads only ever gets a value
        // from 0 to kMaxThreads.
        if (!parseWholeNumber(line.value(QStringLiteral("threads")), NumberBase::Decimal, 0,
                              uint64_t(BlockCompressor::kMaxThreads), &threads))
            return line.usageError(QStringLiteral("--threads takes a number from 0 (one per core) to %1, not %2")
                                       .arg(BlockCompressor::kMaxThreads)
                                       .arg(quotedInput(line.value(QStringLiteral("threads")))));
        options.threads = int(threads);
    }
    // In JSON the listing becomes the list "listing", one element per line.
    char *listingText = nullptr;
    size_t listingSize = 0;
    if (line.isSet(QStringLiteral("list")))
        options.listing = jsonOutput() ? open_memstream(&listingText, &listingSize) : stdout;
    if (line.isSet(QStringLiteral("list")) && !options.listing) {
        cliErr(QStringLiteral("cramfs: no memory for the listing\n"));
        return 1;
    }
    QString error;
    const int result = makeCramfs(line.argument(0), line.argument(1), options, &error);
    // The stream must be closed before listingText and listingSize are read, because
    // open_memstream brings them up to date only on flush or close. The listing is reported even
    // when makeCramfs failed.
    if (options.listing && options.listing != stdout) {
        std::fclose(options.listing);
        const QString text = fromLocalText(QByteArray(listingText, qsizetype(listingSize)));
        std::free(listingText);
        QJsonArray listing;
        for (const QString &entry : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            listing.append(entry);
        reportField(QStringLiteral("listing"), listing);
    }
    if (result != 0) {
        cliErr(QStringLiteral("cramfs: %1\n").arg(error));
        return 1;
    }
    reportField(QStringLiteral("file"), line.argument(1));
    return 0;
});
