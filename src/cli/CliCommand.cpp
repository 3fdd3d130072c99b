#include "cli/CliCommand.h"

#include <QLoggingCategory>

#include <cstdio>

static std::vector<const CliCommand *> &registry()
{
    static std::vector<const CliCommand *> commands;
    return commands;
}

CliCommand::CliCommand(const char *name_, const char *usage_, Run run_)
    : name(name_), usage(usage_), run(std::move(run_))
{
    registry().push_back(this);
}

const std::vector<const CliCommand *> &CliCommand::all()
{
    return registry();
}

void cliOut(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void cliErr(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

void setDebugOutput(bool on)
{
    // QT_LOGGING_RULES, when set, still overrides these rules.
    QLoggingCategory::setFilterRules(on ? QString() : QStringLiteral("*.debug=false"));
}
