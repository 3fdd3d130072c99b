#include "cli/CliCommand.h"
#include "upgrade/cramfs/BlockCompressor.h"
#include "upgrade/cramfs/Cramfs.h"

static CliCommand cramfsCommand("cramfs", "cramfs [--list] [--threads N] SRC IMAGE", [](const QStringList &arguments) {
    QStringList args = arguments;
    CramfsOptions options;
    if (args.removeAll(QStringLiteral("--list")) > 0)
        options.listing = stdout;
    const int threadsAt = args.indexOf(QStringLiteral("--threads"));
    if (threadsAt >= 0) {
        bool ok = false;
        options.nThreads = args.value(threadsAt + 1).toInt(&ok);
        if (!ok || options.nThreads < 0 || options.nThreads > BlockCompressor::kMaxThreads) {
            cliErr(QStringLiteral("cramfs: --threads takes a number from 0 (one per core) to %1\n")
                       .arg(BlockCompressor::kMaxThreads));
            return 2;
        }
        args.remove(threadsAt, 2);
    }
    if (args.size() != 2) {
        cliErr(QStringLiteral("usage: quillmark-cli cramfs [--list] [--threads N] SRC IMAGE\n"));
        return 2;
    }
    QString error;
    if (makeCramfs(args[0], args[1], options, &error) != 0) {
        cliErr(QStringLiteral("cramfs: %1\n").arg(error));
        return 1;
    }
    return 0;
});
