/*
 * Registers the "ping" command. It checks ADDR and an optional --timeout before any packet is
 * sent, then probes once. It reports the address, whether an answer came and the outcome as
 * fields, and exits 0 only for an answer and 1 otherwise; bad arguments exit with kUsageError.
 */
#include "cli/CliCommand.h"
#include "cli/CommandLine.h"
#include "network/addressing/PingHost.h"

static CliCommand pingCommand("ping", "ping ADDR [--timeout MS]", [](const QStringList &args) {
    CommandLine line("ping", QStringLiteral("Sends one ICMP echo request and waits for the answer; exits 0 when "
                                            "one came."));
    line.addArgument(QStringLiteral("ADDR"), QStringLiteral("the IPv4 address to probe (no host names)"));
    line.addOption(QStringLiteral("timeout"), QStringLiteral("MS"),
                   QStringLiteral("how long to wait, 1 to 600000 milliseconds (1000)"));
    int exitCode = 0;
    if (!line.parse(args, &exitCode))
        return exitCode;
    Ipv4Word address = 0;
    int timeoutMs = 1000;
    // A bad ADDR, or a --timeout that is set but not a number from 1 to 600000, ends the command
    // here before any probe. An unset --timeout keeps 1000 ms.
    if (!line.readIpv4Address(QStringLiteral("ADDR"), line.argument(0), &address)
        || (line.isSet(QStringLiteral("timeout"))
            && !line.readNumber(QStringLiteral("--timeout"), line.value(QStringLiteral("timeout")), 1, 600000,
                                &timeoutMs)))
        return kUsageError;
    // The probe prints its progress lines to standard output, as a console ping does (in JSON
    // mode they go to standard error).
    const PingOutcome outcome = probeHost(ipv4Text(address), timeoutMs);
    // Only Answered and NoAnswer have their own texts; every other outcome reads "failed".
    const QString outcomeText = outcome == PingOutcome::Answered ? QStringLiteral("answered")
                              : outcome == PingOutcome::NoAnswer ? QStringLiteral("no answer")
                                                                 : QStringLiteral("failed");
    reportField(QStringLiteral("address"), ipv4Text(address));
    reportField(QStringLiteral("answered"), outcome == PingOutcome::Answered);
    reportField(QStringLiteral("outcome"), outcomeText);
    if (outcome != PingOutcome::Answered)
        reportFailure(QStringLiteral("ping: %1: %2").arg(ipv4Text(address), outcomeText));
    return outcome == PingOutcome::Answered ? 0 : 1;
});
