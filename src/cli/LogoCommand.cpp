/*
 * Registers the logo command, which fills an UPGRADE_INFO from the options and has
 * buildLogoProgram make Logo.bin from a picture. Names are copied into fixed char fields and
 * partition addresses are read as numbers; options left out stay zero from the value-initialised
 * record. The program's path is reported as "file", or the builder's error code as "code" when it
 * fails.
 */
#include "base/InputText.h"
#include "cli/CliCommand.h"
#include "cli/CommandLine.h"
#include "upgrade/logo/LogoProgram.h"

#include <cstring>

namespace {

const char *const kUsage =
    "logo PICTURE [--hardware NAME] [--vendor NAME] [--logo-start ADDR] [--logo-end ADDR] [--work-dir DIR]";

// Copies the option's local 8-bit bytes into field and refuses N bytes or more, so at least one
// zero byte remains. memcpy writes no terminator; the trailing zeros come from the record being
// value-initialised before the call.
template <size_t N>
bool copyName(const CommandLine &line, const QString &option, char (&field)[N])
{
    const QByteArray bytes = line.value(option).toLocal8Bit();
    if (size_t(bytes.size()) >= N) {
        line.usageError(QStringLiteral("--%1 %2 is too long (at most %3 bytes)")
                            .arg(option, quotedInput(line.value(option)))
                            .arg(N - 1));
        return false;
    }
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
    return true;
}

}   // namespace

// Builds the logo program for a device whose upgrade information is given by the options
// (left out: as when the device's information could not be read). Prints the program's path.
static CliCommand logoCommand("logo", kUsage, [](const QStringList &args) {
    CommandLine line("logo", QStringLiteral("Builds the start-up logo program Logo.bin from a picture and prints "
                                            "its path."));
    line.addArgument(QStringLiteral("PICTURE"), QStringLiteral("a .gif, .jpg or .bmp picture"));
    line.addOption(QStringLiteral("hardware"), QStringLiteral("NAME"), QStringLiteral("the device's board name"));
    line.addOption(QStringLiteral("vendor"), QStringLiteral("NAME"), QStringLiteral("the device's vendor name"));
    line.addOption(QStringLiteral("logo-start"), QStringLiteral("ADDR"),
                   QStringLiteral("start of the logo partition, decimal or 0x hex"));
    line.addOption(QStringLiteral("logo-end"), QStringLiteral("ADDR"),
                   QStringLiteral("end of the logo partition, decimal or 0x hex"));
    line.addOption(QStringLiteral("work-dir"), QStringLiteral("DIR"),
                   QStringLiteral("where the working folders and Logo.bin go (default: the program's folder)"));
    int exitCode = 0;
    if (!line.parse(args, &exitCode))
        return exitCode;
    UPGRADE_INFO info{};
    if (!copyName(line, QStringLiteral("hardware"), info.szHardware)
        || !copyName(line, QStringLiteral("vendor"), info.szVendor))
        return kUsageError;
    // One loop handles both addresses: start picks the option name and the field the number goes
    // to. An option left out keeps its field at 0.
    for (const bool start : {true, false}) {
        const QString option = start ? QStringLiteral("logo-start") : QStringLiteral("logo-end");
        uint32_t address = 0;
        if (!line.isSet(option))
            continue;
        if (!line.readAddressNumber("--" + option, line.value(option), &address))
            return kUsageError;
        (start ? info.dwLogoStart : info.dwLogoEnd) = address;
    }
    const QString picture = line.argument(0);
    if (picture.isEmpty())
        return line.usageError(QStringLiteral("PICTURE is empty"));
    QString workFolder = line.value(QStringLiteral("work-dir"));
    // An empty --work-dir is treated the same as a missing one.
    if (workFolder.isEmpty())
        workFolder = logoWorkFolder();

    QString program, error;
    const int result = buildLogoProgram(picture, info, program, workFolder, &error);
    // Any non-zero result is a failure. Its code goes into the report and into the error line, and
    // the exit status is 1.
    if (result != 0) {
        reportField(QStringLiteral("code"), result);
        cliErr(QStringLiteral("logo: %1 (%2)\n").arg(error).arg(result));
        return 1;
    }
    // The third argument is the plain-text form, so outside JSON the path is printed on a line of
    // its own.
    reportField(QStringLiteral("file"), program, program + QLatin1Char('\n'));
    return 0;
});
