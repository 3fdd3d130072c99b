#include "cli/CliAddress.h"
#include "cli/CliCommand.h"
#include "upgrade/logo/LogoProgram.h"

#include <cstring>

namespace {

const char *const kUsage =
    "logo PICTURE [--hardware NAME] [--vendor NAME] [--logo-start ADDR] [--logo-end ADDR] [--work-dir DIR]";

bool copyName(char *field, size_t width, const QString &value)
{
    const QByteArray bytes = value.toLocal8Bit();
    if (size_t(bytes.size()) >= width)
        return false;
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
    return true;
}

int usage(const QString &problem)
{
    cliErr(QStringLiteral("logo: %1\nusage: quillmark-cli %2\n").arg(problem, QString::fromUtf8(kUsage)));
    return 2;
}

} // namespace

// Builds the logo program for a device whose upgrade information is given by the options
// (left out: as when the device's information could not be read). Prints the program's path.
static CliCommand logoCommand("logo", kUsage, [](const QStringList &args) {
    UPGRADE_INFO info{};
    QString picture;
    QString workFolder;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (!arg.startsWith(QLatin1String("--"))) {
            if (!picture.isEmpty())
                return usage(QStringLiteral("one picture only"));
            picture = arg;
            continue;
        }
        if (i + 1 >= args.size())
            return usage(QStringLiteral("%1 needs a value").arg(arg));
        const QString value = args[++i];
        bool ok = true;
        if (arg == QLatin1String("--hardware"))
            ok = copyName(info.szHardware, sizeof info.szHardware, value);
        else if (arg == QLatin1String("--vendor"))
            ok = copyName(info.szVendor, sizeof info.szVendor, value);
        else if (arg == QLatin1String("--logo-start"))
            ok = parseAddress(value, info.dwLogoStart);
        else if (arg == QLatin1String("--logo-end"))
            ok = parseAddress(value, info.dwLogoEnd);
        else if (arg == QLatin1String("--work-dir"))
            workFolder = value;
        else
            return usage(QStringLiteral("unknown option %1").arg(arg));
        if (!ok)
            return usage(QStringLiteral("bad value for %1: %2").arg(arg, value));
    }
    if (picture.isEmpty())
        return usage(QStringLiteral("no picture given"));
    if (workFolder.isEmpty())
        workFolder = logoWorkFolder();

    QString program, error;
    const int result = buildLogoProgram(picture, info, program, workFolder, &error);
    if (result != 0) {
        cliErr(QStringLiteral("logo: %1 (%2)\n").arg(error).arg(result));
        return 1;
    }
    cliOut(program + "\n");
    return 0;
});
