/*
 * Registers the cloudid command, which prints the cloud ID derived from a MAC address given as its
 * only argument.
 */
#include "cli/CliCommand.h"
#include "cli/CommandLine.h"
#include "devices/records/DeviceRecords.h"

// Prints the cloud ID a device without a serial number shows, derived from its MAC address.
static CliCommand cloudIdCommand("cloudid", "cloudid MAC", [](const QStringList &args) {
    CommandLine line("cloudid", QStringLiteral("Prints the cloud ID a device without a serial number shows, "
                                               "derived from its MAC address."));
    line.addArgument(QStringLiteral("MAC"), QStringLiteral("the MAC address, for example 00:12:34:56:78:9a"));
    int exitCode = 0;
    if (!line.parse(args, &exitCode))
        return exitCode;
    // An empty MAC (for example a quoted "") is refused before CloudIdFromMac sees it.
    if (line.argument(0).isEmpty())
        return line.usageError(QStringLiteral("MAC is empty"));
    const QString cloudId = QString::fromLatin1(CloudIdFromMac(line.argument(0).toLatin1()));
    // The MAC appears only in JSON; the plain output is just the cloud ID line.
    reportField(QStringLiteral("mac"), line.argument(0));
    reportField(QStringLiteral("cloudId"), cloudId, cloudId + QLatin1Char('\n'));
    return 0;
});
