#pragma once
// A quillmark-cli subcommand. Each command file defines one static CliCommand; its constructor
// registers it, so main() needs no list of commands.
#include <QStringList>
#include <functional>

struct CliCommand {
    using Run = std::function<int(const QStringList &args)>;
    CliCommand(const char *name, const char *usage, Run run);

    const char *name;
    const char *usage;
    Run run;

    static const std::vector<const CliCommand *> &all();
};

// Writes text to standard output / standard error as UTF-8.
void cliOut(const QString &text);
void cliErr(const QString &text);
