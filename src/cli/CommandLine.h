#pragma once
// The options and arguments of one quillmark-cli command, read with QCommandLineParser.
//
//     CommandLine line("bootimage", "Puts a boot image header in front of IN.");
//     line.addArgument("IN", "the file to wrap");
//     line.addOption("threads", "N", "compression threads");
//     int exitCode = 0;
//     if (!line.parse(args, &exitCode))
//         return exitCode;                  // 0 after --help, 2 after a usage error
//     uint32_t load = 0;
//     if (!line.readAddressNumber("LOAD_ADDRESS", line.argument(0), &load))
//         return kUsageError;
//
// Every command gets --help (its usage, options and arguments on standard output), --verbose
// (debug output on standard error) and --json (JSON output, see cli/CliOutput.h; main() reads
// it). "--" ends the options: what follows is arguments only. An option's value given as the next
// argument may not begin with "-" (so "--png --png" is refused rather than writing a file named
// "--png"); --NAME=VALUE carries any value. An option given twice is refused. Usage errors go to
// standard error as "COMMAND: problem" with a pointer to --help; every reader of a value names the
// argument and quotes the value it refused.
#include "base/Ipv4Address.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <cstdint>

// The exit status of a command line that could not be used.
constexpr int kUsageError = 2;

class CommandLine {
public:
    CommandLine(const char *command, const QString &summary);

    // A switch (no value) or, with valueName, an option taking a value: --name VALUE.
    void addSwitch(const QString &name, const QString &description);
    void addOption(const QString &name, const QString &valueName, const QString &description);
    // Required positional arguments, in order.
    void addArgument(const QString &name, const QString &description);
    // Last: any number of further arguments (none included), like "VALUE...".
    void addRepeatedArgument(const QString &name, const QString &description);
    // Text shown after the options and arguments in --help (where inputs come from, examples).
    void setNotes(const QString &notes);
    // The usage error for more arguments than declared, instead of one that quotes the first
    // extra argument (which may be a secret: a password typed where it does not belong).
    void setExtraArgumentsProblem(const QString &problem);

    // Reads args (the words after the command's name). False when the command must end now
    // with *exitCode: 0 after --help was printed, kUsageError after a usage error was printed.
    bool parse(const QStringList &args, int *exitCode);

    bool isSet(const QString &option) const;
    QString value(const QString &option) const;
    // Positional argument index, empty when it was not given.
    QString argument(int index) const;
    // The positional arguments from index on.
    QStringList argumentsFrom(int index) const;

    // Prints "COMMAND: problem" and the pointer to --help; returns kUsageError.
    int usageError(const QString &problem) const;

    // Readers of values; on a refusal each prints a usage error naming `what` and the value.
    bool readNumber(const QString &what, const QString &text, uint64_t min, uint64_t max, uint64_t *value) const;
    bool readNumber(const QString &what, const QString &text, int min, int max, int *value) const;
    // A 32-bit address in memory: decimal, or 0x and hexadecimal digits.
    bool readAddressNumber(const QString &what, const QString &text, uint32_t *value) const;
    bool readIpv4Address(const QString &what, const QString &text, Ipv4Word *address) const;
    bool readPort(const QString &what, const QString &text, uint16_t *port) const;
    bool readIpv4Endpoint(const QString &what, const QString &text, uint16_t defaultPort, Ipv4Word *address,
                          uint16_t *port) const;

    // "quillmark-cli COMMAND [options] ARGS..." and the whole --help text.
    QString synopsis() const;
    QString helpText() const;

private:
    struct Entry {
        QString name;
        QString valueName;
        QString description;
    };
    bool checkSeparateValues(const QStringList &args) const;
    bool refuse(const QString &problem) const;

    const char *m_command;
    QString m_summary;
    QString m_notes;
    QString m_extraArgumentsProblem;
    bool m_lastArgumentRepeats = false;
    QCommandLineParser m_parser;
    QList<Entry> m_options;
    QList<Entry> m_arguments;
    int m_requiredArguments = 0;
};
