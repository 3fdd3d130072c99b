/*
 * Reads the patch rule from configuration and applies it to each device. A patch is needed only
 * when a patch file is named, the firmware version is at or above the first patched one, the model
 * contains the rule's text and the build date matches exactly. The patch path is built only from a
 * bare file name.
 */
#include "upgrade/PatchRule.h"

#include "app/AppConfig.h"

namespace {

const char kFirstPatchedVersion[] = "V2.20.R06";

}   // namespace

PatchSettings readPatchSettings()
{
    PatchSettings settings;
    settings.model = configValue(QStringLiteral("Patch/Model")).toString().toLocal8Bit();
    bool isNumber = false;
    // Trimmed, so " 20190312 " still counts; text that is not a number yields 0.
    const int date = configValue(QStringLiteral("Patch/Date")).toString().trimmed().toInt(&isNumber);
    settings.date = isNumber ? date : 0;
    settings.patchFile = configValue(QStringLiteral("Patch/PatchFile")).toString();
    return settings;
}

bool takesPatchTest(const DEVICE_INFO_BLOCK &info)
{
    // Plain byte comparison: "V2.3" sorts above "V2.20.R06" because '3' > '2', and "V10" sorts
    // below it.
    return fieldText(info.SoftwareVersion) >= QByteArray(kFirstPatchedVersion);
}

bool needsPatch(const DEVICE_INFO_BLOCK &info, const PatchSettings &settings)
{
    if (settings.patchFile.isEmpty() || !takesPatchTest(info))
        return false;
    // Wide enough for any year, month and day a device reports.
    const int64_t buildDate = int64_t(info.BuildTime[0]) * 10000 + int64_t(info.BuildTime[1]) * 100
                            + int64_t(info.BuildTime[2]);
    // An empty model text is contained in every name, so in that case only the date decides.
    return fieldText(info.ModelName).contains(settings.model) && buildDate == settings.date;
}

QString patchProgramPath(const QString &applicationFolder, const PatchSettings &settings)
{
    const QString &name = settings.patchFile;
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QChar(0)))
        return QString();
    return applicationFolder + QStringLiteral("/Patch/") + name;
}
