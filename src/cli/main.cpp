// quillmark-cli: runs one subcommand of the core library, for scripts and tests.
#include "cli/CliCommand.h"

#include <QCoreApplication>
#include <algorithm>

static int usage()
{
    cliErr("usage: quillmark-cli COMMAND [ARGS]\n\ncommands:\n");
    std::vector<const CliCommand *> commands = CliCommand::all();
    std::sort(commands.begin(), commands.end(),
              [](const CliCommand *a, const CliCommand *b) { return qstrcmp(a->name, b->name) < 0; });
    for (const CliCommand *c : commands)
        cliErr(QStringLiteral("  %1\n").arg(QString::fromUtf8(c->usage)));
    return 2;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString name = args.takeFirst();
    for (const CliCommand *c : CliCommand::all()) {
        if (name == QLatin1String(c->name))
            return c->run(args);
    }
    if (name == "--help" || name == "-h" || name == "help") {
        usage();
        return 0;
    }
    cliErr(QStringLiteral("quillmark-cli: unknown command '%1'\n").arg(name));
    return usage();
}
