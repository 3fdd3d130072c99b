#include "cli/SearchOptions.h"

#include "devices/sdk/SdkSettings.h"

void addSearchOptions(CommandLine &line)
{
    line.addOption(QStringLiteral("target"), QStringLiteral("ADDR[:PORT]"),
                   QStringLiteral("where to send the search, instead of the setting Device/SearchDestinations "
                                  "(a comma-separated list; port %1 when left out)")
                       .arg(kDefaultSearchPort));
    line.addOption(QStringLiteral("wait"), QStringLiteral("MS"),
                   QStringLiteral("how long to collect answers, 0 to 600000 milliseconds (5000)"));
}

bool readSearchOptions(const CommandLine &line, int *waitMs)
{
    *waitMs = 5000;
    if (line.isSet(QStringLiteral("wait"))
        && !line.readNumber(QStringLiteral("--wait"), line.value(QStringLiteral("wait")), 0, 600000, waitMs))
        return false;
    if (line.isSet(QStringLiteral("target"))) {
        // Every entry is checked: a mistyped target must not fall back to searching every
        // network the PC is on.
        const QString target = line.value(QStringLiteral("target"));
        for (const QString &entry : target.split(QLatin1Char(','))) {
            Ipv4Word address = 0;
            uint16_t port = 0;
            if (!line.readIpv4Endpoint(QStringLiteral("--target"), entry, kDefaultSearchPort, &address, &port))
                return false;
        }
        // The SDK takes its search destinations from this setting.
        qputenv("QUILLMARK_SEARCHDESTINATIONS", target.toLatin1());
    }
    return true;
}
