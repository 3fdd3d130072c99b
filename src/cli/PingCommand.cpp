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
    if (!line.readIpv4Address(QStringLiteral("ADDR"), line.argument(0), &address)
        || (line.isSet(QStringLiteral("timeout"))
            && !line.readNumber(QStringLiteral("--timeout"), line.value(QStringLiteral("timeout")), 1, 600000,
                                &timeoutMs)))
        return kUsageError;
    return pingHost(ipv4Text(address), timeoutMs) ? 0 : 1;
});
