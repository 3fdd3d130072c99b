// quillmark-cli: runs one subcommand of the core library, for scripts and tests.
#include "app/AppConfig.h"
#include "app/Startup.h"
#include "cli/ArgumentText.h"
#include "cli/CliCommand.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <algorithm>

// On standard output when asked for (--help), on standard error after a mistake; in JSON the
// usage lines are the list "commands".
static void listCommands(void (*write)(const QString &))
{
    std::vector<const CliCommand *> commands = CliCommand::all();
    std::sort(commands.begin(), commands.end(),
              [](const CliCommand *a, const CliCommand *b) { return qstrcmp(a->name, b->name) < 0; });
    if (jsonOutput()) {
        QJsonArray usages;
        for (const CliCommand *c : commands)
            usages.append(QString::fromUtf8(c->usage));
        reportField(QStringLiteral("commands"), usages);
        return;
    }
    write("usage: quillmark-cli [--verbose] [--json] COMMAND [ARGS]\n\ncommands:\n");
    for (const CliCommand *c : commands)
        write(QStringLiteral("  %1\n").arg(QString::fromUtf8(c->usage)));
    write("\n'quillmark-cli COMMAND --help' describes a command's options and arguments.\n");
}

static int runCommandLine(QStringList args)
{
    // Before the command's name: --verbose and --json, for every command.
    bool json = false;
    while (!args.isEmpty() && (args.first() == QLatin1String("--verbose") || args.first() == QLatin1String("--json"))) {
        if (args.takeFirst() == QLatin1String("--json"))
            json = true;
        else
            setDebugOutput(true);
    }
    if (args.isEmpty()) {
        beginReport(QStringLiteral("quillmark-cli"), json, JsonForm::Document);
        if (json)
            cliErr(QStringLiteral("quillmark-cli: no command given\n"));
        listCommands(cliErr);
        return finishReport(2);
    }
    const QString name = args.takeFirst();
    if (json)
        args.prepend(QStringLiteral("--json"));
    if (name == "--help" || name == "-h" || name == "help") {
        beginReport(QStringLiteral("help"), asksForJson(args), JsonForm::Document);
        listCommands(cliOut);
        return finishReport(0);
    }
    for (const CliCommand *c : CliCommand::all()) {
        if (name != QLatin1String(c->name))
            continue;
        beginReport(name, asksForJson(args), c->jsonForm);
        const QString problem = configFileProblem();
        if (jsonOutput() && !problem.isEmpty())
            cliWarn(QStringLiteral("quillmark-cli: %1\n").arg(problem));
        else
            printStartupProblems({problem});
        return finishReport(c->run(args));
    }
    beginReport(QStringLiteral("quillmark-cli"), asksForJson(args), JsonForm::Document);
    cliErr(QStringLiteral("quillmark-cli: unknown command '%1'\n").arg(name));
    listCommands(cliErr);
    return finishReport(2);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    setDebugOutput(false);
    // From argv itself rather than app.arguments(): those lose bytes that are not UTF-8.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << argumentFromBytes(QByteArray(argv[i]));
    return runCommandLine(args);
}
