/*
 * Wraps QCommandLineParser for a single command. The constructor registers --help, --verbose and
 * --json, and callers declare options and arguments, which are kept in m_options and m_arguments
 * for checks and help text. parse() must run before argument(), value() and the read helpers. It
 * refuses values that look like options, duplicate options, and missing or extra arguments. Every
 * refusal goes through usageError, so it prints "COMMAND: problem" and is answered with
 * kUsageError; readers such as readNumber and readIpv4Endpoint follow the same path.
 */
#include "cli/CommandLine.h"

#include "base/InputText.h"
#include "cli/CliCommand.h"

namespace {

// Built-in option names. They are added to the parser but not to m_options, so helpText lists them
// separately and the duplicate check never looks at them.
const QString kHelp = QStringLiteral("help");
const QString kVerbose = QStringLiteral("verbose");
const QString kJson = QStringLiteral("json");

// Qt's parser knows options by name without dashes; a message shows them as typed.
QString optionSpelling(const QString &name)
{
    // One-letter names take one dash, others two: "h" gives "-h" and "user" gives "--user".
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

QString column(const QString &left, const QString &right)
{
    // A negative field width left-aligns: "--user USER" is padded to 22 characters before its
    // description.
    return QStringLiteral("  %1 %2\n").arg(left, -22).arg(right);
}

}   // namespace

CommandLine::CommandLine(const char *command, const QString &summary)
    : m_command(command), m_summary(summary)
{
    // A single-dash word such as "-hv" is read as the short options -h and -v.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    m_parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    m_parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), kHelp}));
    m_parser.addOption(QCommandLineOption(kVerbose));
    m_parser.addOption(QCommandLineOption(kJson));
}

void CommandLine::addSwitch(const QString &name, const QString &description)
{
    m_parser.addOption(QCommandLineOption(name, description));
    // The valueName is empty for a switch; checkSeparateValues and helpText use that to tell
    // switches from options taking a value.
    m_options.append({name, QString(), description});
}

void CommandLine::addOption(const QString &name, const QString &valueName, const QString &description)
{
    m_parser.addOption(QCommandLineOption(name, description, valueName));
    m_options.append({name, valueName, description});
}

void CommandLine::addArgument(const QString &name, const QString &description)
{
    // Required arguments must all be declared before any repeated one, because argument indexes
    // and the "missing" message assume they come first.
    Q_ASSERT(m_requiredArguments == m_arguments.size());   // required arguments come first
    m_arguments.append({name, QString(), description});
    ++m_requiredArguments;
}

void CommandLine::addRepeatedArgument(const QString &name, const QString &description)
{
    // The repeated argument is not counted as required, so zero occurrences are accepted and
    // synopsis shows it in brackets.
    m_arguments.append({name, QString(), description});
    m_lastArgumentRepeats = true;
}

void CommandLine::setNotes(const QString &notes)
{
    m_notes = notes;
}

void CommandLine::setExtraArgumentsProblem(const QString &problem)
{
    m_extraArgumentsProblem = problem;
}

bool CommandLine::refuse(const QString &problem) const
{
    // Returns false so parse and the readers can end with "return refuse(...)".
    usageError(problem);
    return false;
}

int CommandLine::usageError(const QString &problem) const
{
    const QString error = QStringLiteral("%1: %2\n").arg(QLatin1String(m_command), problem);
    // In JSON mode the "Try ... --help" pointer is left out, so errors holds only the problem
    // line.
    cliErr(jsonOutput() ? error : error + QStringLiteral("Try 'quillmark-cli %1 --help'.\n").arg(QLatin1String(m_command)));
    return kUsageError;
}

// QCommandLineParser takes the word after "--name" as its value whatever it is; a word that
// begins with "-" there is far more likely a forgotten value than a value.
bool CommandLine::checkSeparateValues(const QStringList &args) const
{
    // The scan stops at "--" and at the last word, which has no following word to check.
    for (qsizetype i = 0; i + 1 < args.size() && args[i] != QLatin1String("--"); ++i) {
        for (const Entry &option : m_options) {
            if (option.valueName.isEmpty() || args[i] != QLatin1String("--") + option.name)
                continue;
            const QString &next = args[i + 1];
            // For example, with an option "out" taking FILE, "--out --png" is refused here instead
            // of writing a file named "--png".
            if (next.startsWith(QLatin1Char('-')))
                return refuse(QStringLiteral("--%1 needs a value %2, not %3 (write --%1=%4 for a value that "
                                             "begins with '-')")
                                  .arg(option.name, option.valueName, quotedInput(next), option.valueName));
            // Skips the value just checked, so a value is never itself taken for an option name.
            ++i;
        }
    }
    return true;
}

bool CommandLine::parse(const QStringList &args, int *exitCode)
{
    *exitCode = kUsageError;
    if (!checkSeparateValues(args))
        return false;
    // QCommandLineParser treats the first word as the program name, so one is put in front of the
    // command's words.
    if (!m_parser.parse(QStringList{QStringLiteral("quillmark-cli")} + args)) {
        const QStringList unknown = m_parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return refuse(QStringLiteral("unknown option %1 (put -- before arguments that begin with '-')")
                              .arg(quotedInput(optionSpelling(unknown.first()))));
        return refuse(m_parser.errorText());
    }
    if (m_parser.isSet(kHelp)) {
        // Help goes through reportField, so JSON gets a "help" member while plain mode prints the
        // text; the exit code is then 0.
        reportField(kHelp, helpText(), helpText());
        *exitCode = 0;
        return false;
    }
    if (m_parser.isSet(kVerbose))
        setDebugOutput(true);
    for (const Entry &option : m_options) {
        // An option given twice has two values here and is refused, rather than letting one value
        // silently win.
        if (m_parser.values(option.name).size() > 1)
            return refuse(QStringLiteral("--%1 is given more than once").arg(option.name));
    }
    const QStringList positional = m_parser.positionalArguments();
    if (positional.size() < m_requiredArguments)
        return refuse(QStringLiteral("%1 is missing").arg(m_arguments[positional.size()].name));
    // A repeated last argument takes any number of extra words, so there is no upper bound to
    // check.
    if (m_lastArgumentRepeats) {
        *exitCode = 0;
        return true;
    }
    // A command's own message for extra arguments takes precedence over the generic one, which
    // quotes the first extra word.
    if (positional.size() > m_arguments.size() && !m_extraArgumentsProblem.isEmpty())
        return refuse(m_extraArgumentsProblem);
    if (positional.size() > m_arguments.size())
        return refuse(QStringLiteral("unexpected argument %1").arg(quotedInput(positional[m_arguments.size()])));
    *exitCode = 0;
    return true;
}

bool CommandLine::isSet(const QString &option) const
{
    return m_parser.isSet(option);
}

QString CommandLine::value(const QString &option) const
{
    return m_parser.value(option);
}

QString CommandLine::argument(int index) const
{
    // value() on the list returns an empty string for an index past the end, which is what
    // argument() promises.
    return m_parser.positionalArguments().value(index);
}

QStringList CommandLine::argumentsFrom(int index) const
{
    return m_parser.positionalArguments().mid(index);
}

bool CommandLine::readNumber(const QString &what, const QString &text, uint64_t min, uint64_t max,
                             uint64_t *value) const
{
    if (parseWholeNumber(text, NumberBase::Decimal, min, max, value))
        return true;
    // wholeNumberProblem explains why the text failed, for example a value outside min..max.
    return refuse(QStringLiteral("%1 %2 %3")
                      .arg(what, quotedInput(text), wholeNumberProblem(text, NumberBase::Decimal, min, max)));
}

bool CommandLine::readNumber(const QString &what, const QString &text, int min, int max, int *value) const
{
    // With min at least 0, the conversion to uint64_t keeps the bounds' order, and the result fits
    // back in int because it is at most max.
    Q_ASSERT(min >= 0 && min <= max);
    uint64_t number = 0;
    if (!readNumber(what, text, uint64_t(min), uint64_t(max), &number))
        return false;
    *value = int(number);
    return true;
}

bool CommandLine::readAddressNumber(const QString &what, const QString &text, uint32_t *value) const
{
    uint64_t number = 0;
    // Accepts decimal or 0x-prefixed hexadecimal over the whole 32-bit range.
    if (!parseWholeNumber(text, NumberBase::DecimalOrHex, 0, UINT32_MAX, &number))
        return refuse(QStringLiteral("%1 %2 %3")
                          .arg(what, quotedInput(text),
                               wholeNumberProblem(text, NumberBase::DecimalOrHex, 0, UINT32_MAX)));
    *value = uint32_t(number);
    return true;
}

bool CommandLine::readIpv4Address(const QString &what, const QString &text, Ipv4Word *address) const
{
    QString problem;
    // refuse runs only when the shared reader fails; it prints the reader's problem text and
    // returns false.
    return ::readIpv4Address(what, text, address, &problem) || refuse(problem);
}

bool CommandLine::readPort(const QString &what, const QString &text, uint16_t *port) const
{
    QString problem;
    return ::readPort(what, text, port, &problem) || refuse(problem);
}

bool CommandLine::readIpv4Endpoint(const QString &what, const QString &text, uint16_t defaultPort,
                                   Ipv4Word *address, uint16_t *port) const
{
    QString problem;
    return ::readIpv4Endpoint(what, text, defaultPort, address, port, &problem) || refuse(problem);
}

QString CommandLine::synopsis() const
{
    // Required arguments appear bare and others in brackets: "quillmark-cli cloudid [options]
    // MAC".
    QString text = QStringLiteral("quillmark-cli %1 [options]").arg(QLatin1String(m_command));
    for (qsizetype i = 0; i < m_arguments.size(); ++i)
        text += i < m_requiredArguments ? QStringLiteral(" %1").arg(m_arguments[i].name)
                                        : QStringLiteral(" [%1]").arg(m_arguments[i].name);
    return text;
}

QString CommandLine::helpText() const
{
    QString text = QStringLiteral("usage: %1\n\n%2\n").arg(synopsis(), m_summary);
    if (!m_arguments.isEmpty()) {
        text += QStringLiteral("\nArguments:\n");
        for (const Entry &argument : m_arguments)
            text += column(argument.name, argument.description);
    }
    text += QStringLiteral("\nOptions:\n");
    for (const Entry &option : m_options) {
        const QString left = option.valueName.isEmpty() ? QStringLiteral("--%1").arg(option.name)
                                                        : QStringLiteral("--%1 %2").arg(option.name, option.valueName);
        text += column(left, option.description);
    }
    // jsonForm() reads the form set by beginReport, so the --json line describes the form of the
    // running command.
    text += column(QStringLiteral("--json"),
                   jsonForm() == JsonForm::Lines
                       ? QStringLiteral("print JSON: one object per line as the command goes, the last one "
                                        "({\"event\": \"end\"}) its result (docs/cli-json.md)")
                       : QStringLiteral("print JSON: one document on standard output, errors included "
                                        "(docs/cli-json.md)"));
    text += column(QStringLiteral("--verbose"), QStringLiteral("print debug lines on standard error"));
    text += column(QStringLiteral("-h, --help"), QStringLiteral("show this help"));
    text += column(QStringLiteral("--"), QStringLiteral("end of options: every word after it is an argument"));
    // Notes end the help text, separated from the options by a blank line.
    if (!m_notes.isEmpty())
        text += QLatin1Char('\n') + m_notes + QLatin1Char('\n');
    return text;
}
