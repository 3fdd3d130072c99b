#include "cli/CliCommand.h"

#include <QLoggingCategory>

static std::vector<const CliCommand *> &registry()
{
    static std::vector<const CliCommand *> commands;
    return commands;
}

CliCommand::CliCommand(const char *name_, const char *usage_, Run run_, JsonForm jsonForm_)
    : name(name_), usage(usage_), run(std::move(run_)), jsonForm(jsonForm_)
{
    registry().push_back(this);
}

const std::vector<const CliCommand *> &CliCommand::all()
{
    return registry();
}

void setDebugOutput(bool on)
{
    // QT_LOGGING_RULES, when set, still overrides these rules.
    // Our own debug lines sit in categories "quillmark.*", off unless turned on here.
    QLoggingCategory::setFilterRules(on ? QStringLiteral("quillmark.*.debug=true")
                                        : QStringLiteral("*.debug=false"));
}
