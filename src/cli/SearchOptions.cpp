/*
 * Reads the search options shared by the commands that search first: --wait becomes the answer
 * window, every --target entry is checked and then handed to the SDK through an environment
 * variable, and the address list comes from --range or, when that is absent, from the
 * Device/SearchRanges setting. addSearchOptions must run before parse() and readSearchOptions
 * after it. The exit code tells the user's mistake apart from a bad stored setting.
 */
#include "cli/SearchOptions.h"

#include "cli/CliCommand.h"
#include "devices/sdk/SdkSettings.h"
#include "devices/sdk/SearchRanges.h"

void addSearchOptions(CommandLine &line)
{
    line.addOption(QStringLiteral("target"), QStringLiteral("ADDR[:PORT]"),
                   QStringLiteral("where to send the search, instead of the setting Device/SearchDestinations "
                                  "(a comma-separated list; port %1 when left out)")
                       .arg(kDefaultSearchPort));
    line.addOption(QStringLiteral("range"), QStringLiteral("SPEC"),
                   QStringLiteral("also send the search to every address of SPEC, one datagram each, "
                                  "instead of the setting Device/SearchRanges: comma-separated "
                                  "addresses, ranges FIRST-LAST and networks ADDRESS/BITS, at most "
                                  "%1 addresses, sent at Device/SearchRangeRate a second (at most %2)")
                       .arg(kMaxSearchRangeAddresses)
                       .arg(kMaxSearchRangeRate));
    line.addOption(QStringLiteral("wait"), QStringLiteral("MS"),
                   QStringLiteral("how long to collect answers, 0 to 600000 milliseconds (5000)"));
}

// Starts from kUsageError so that every early false return reports a usage error unless a later
// step changes it.
bool readSearchOptions(const CommandLine &line, SearchScope *scope, int *exitCode)
{
    *exitCode = kUsageError;
    scope->waitMs = 5000;
    if (line.isSet(QStringLiteral("wait"))
        && !line.readNumber(QStringLiteral("--wait"), line.value(QStringLiteral("wait")), 0, 600000, &scope->waitMs))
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
    const bool rangeGiven = line.isSet(QStringLiteral("range"));
    // Without --range the stored setting is parsed by the same rules, so a bad setting fails here
    // too.
    const QString rangeSpec = rangeGiven ? line.value(QStringLiteral("range")) : searchRangesSetting();
    QString rangeProblem;
    if (!parseSearchRanges(rangeSpec, &scope->rangeAddresses, &rangeProblem)) {
        // A bad --range is the user's input and gives a usage error; a bad setting is reported
        // with where that setting came from and gives 1.
        if (rangeGiven) {
            line.usageError(QStringLiteral("--range: %1").arg(rangeProblem));
            return false;
        }
        cliErr(QStringLiteral("quillmark-cli: %1: %2\n")
                   .arg(deviceSettingOrigin(QStringLiteral("SearchRanges")), rangeProblem));
        *exitCode = 1;
        return false;
    }
    *exitCode = 0;
    return true;
}
