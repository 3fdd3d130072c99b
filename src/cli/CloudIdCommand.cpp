#include "cli/CliCommand.h"
#include "devices/records/DeviceRecords.h"

// Prints the cloud ID a device without a serial number shows, derived from its MAC address.
static CliCommand cloudIdCommand("cloudid", "cloudid MAC", [](const QStringList &args) {
    if (args.size() != 1 || args[0].isEmpty()) {
        cliErr(QStringLiteral("usage: quillmark-cli cloudid MAC (for example 00:12:34:56:78:9a)\n"));
        return 2;
    }
    cliOut(QString::fromLatin1(CloudIdFromMac(args[0].toLatin1())) + QLatin1Char('\n'));
    return 0;
});
