// quillmark-cli: runs one subcommand of the core library, for scripts and tests.
#include "app/AppConfig.h"
#include "app/Startup.h"
#include "cli/ArgumentText.h"
#include "cli/CliCommand.h"

#include <QCoreApplication>
#include <algorithm>

// On standard output when asked for (--help), on standard error after a mistake.
static void listCommands(void (*write)(const QString &))
{
    write("usage: quillmark-cli [--verbose] COMMAND [ARGS]\n\ncommands:\n");
    std::vector<const CliCommand *> commands = CliCommand::all();
    std::sort(commands.begin(), commands.end(),
              [](const CliCommand *a, const CliCommand *b) { return qstrcmp(a->name, b->name) < 0; });
    for (const CliCommand *c : commands)
        write(QStringLiteral("  %1\n").arg(QString::fromUtf8(c->usage)));
    write("\n'quillmark-cli COMMAND --help' describes a command's options and arguments.\n");
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    setDebugOutput(false);
    // From argv itself rather than app.arguments(): those lose bytes that are not UTF-8.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << argumentFromBytes(QByteArray(argv[i]));
    if (!args.isEmpty() && args.first() == QLatin1String("--verbose")) {
        setDebugOutput(true);
        args.removeFirst();
    }
    if (args.isEmpty()) {
        listCommands(cliErr);
        return 2;
    }
    const QString name = args.takeFirst();
    if (name == "--help" || name == "-h" || name == "help") {
        listCommands(cliOut);
        return 0;
    }
    for (const CliCommand *c : CliCommand::all()) {
        if (name != QLatin1String(c->name))
            continue;
        printStartupProblems({configFileProblem()});
        return c->run(args);
    }
    cliErr(QStringLiteral("quillmark-cli: unknown command '%1'\n").arg(name));
    listCommands(cliErr);
    return 2;
}
