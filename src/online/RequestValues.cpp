/*
 * Turns a logged-in device record into the values of its version request. The serial number and
 * the dev ID are converted from local code-page text to UTF-8. The device type is mapped into the
 * request's 0 to 2 range, and the build time becomes a date text.
 */
#include "online/RequestValues.h"

#include <QString>

namespace {

std::string utf8OfLocal(const QByteArray &local)
{
    return QString::fromLocal8Bit(local).toStdString();
}

}   // namespace

QByteArray devIdOfVersion(const QByteArray &softwareVersion)
{
    // at starts at -1 so the first search begins at index 0. With fewer than three dots the loop
    // stops with at negative, and the whole text is kept.
    qsizetype at = -1;
    for (int dots = 0; dots < 3; ++dots) {
        at = softwareVersion.indexOf('.', at + 1);
        if (at < 0)
            break;
    }
    QByteArray id = at < 0 ? softwareVersion : softwareVersion.mid(at + 1);
    return id.replace(".", "");
}

int devTypeOfDevice(int32_t deviceType)
{
    if (deviceType == 2)
        return 0;
    if (deviceType == 0 || deviceType == 3)
        return 1;
    return 2;
}

VersionRequestValues versionRequestValues(const DEV_INFO &record)
{
    const DEVICE_INFO_BLOCK &info = record.DeviceInfo;
    VersionRequestValues values;
    values.uuid = utf8OfLocal(fieldText(info.SerialNo));
    values.devId = utf8OfLocal(devIdOfVersion(fieldText(info.SoftwareVersion)));
    values.devType = devTypeOfDevice(info.DeviceType);
    values.curVersion = BuildDateText(info.BuildTime).toStdString();
    return values;
}
