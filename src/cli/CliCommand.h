#pragma once
// A quillmark-cli subcommand. Each command file defines one static CliCommand; its constructor
// registers it, so main() needs no list of commands. run gets the words after the command's
// name; a command reads them with CommandLine (cli/CommandLine.h), which gives it --help, "--"
// and usage errors that name the argument, and returns its exit status (kUsageError, 2, for a
// command line it cannot use). It prints through cli/CliOutput.h; jsonForm says how it prints
// with --json: one document at its end, or one object per line as it goes.
#include "cli/CliOutput.h"

#include <QStringList>
#include <functional>

struct CliCommand {
    using Run = std::function<int(const QStringList &args)>;
    CliCommand(const char *name, const char *usage, Run run, JsonForm jsonForm = JsonForm::Document);

    const char *name;
    const char *usage;
    Run run;
    JsonForm jsonForm;

    static const std::vector<const CliCommand *> &all();
};

// Qt's debug lines (qDebug) are for developers: quillmark-cli prints them only with --verbose
// or when QT_LOGGING_RULES asks for them. Warnings are always printed.
void setDebugOutput(bool on);
