/*
 * Builds the JSON objects that describe devices. A searched record takes its fields from the same
 * cells the device table shows. An ONVIF probe match has each device-sent text escaped. A log-in
 * read yields version, date, serial number and model. The search command adds further keys, such
 * as "type" and "onvif", to these objects.
 */
#include "cli/ReportFields.h"

#include "base/LocalText.h"
#include "devices/DeviceRowCells.h"
#include "base/Ipv4Address.h"

#include <QJsonArray>

namespace {

// Turns the mark bits into names in a fixed order: MAC conflict, source, pinned elsewhere. Bits
// outside these three are ignored, so 0 gives an empty array.
QJsonArray markNames(unsigned marks)
{
    QJsonArray names;
    for (const unsigned mark : {SEARCH_MARK_MAC_CONFLICT, SEARCH_MARK_SOURCE, SEARCH_MARK_PINNED_ELSEWHERE}) {
        if (marks & mark)
            names.append(searchMarkText(mark));
    }
    return names;
}

}   // namespace

QJsonObject searchedDeviceJson(const SDK_CONFIG_NET_COMMON_V2 &record, int row, const SearchMarks &marks)
{
    // Address, MAC, cloud ID, version and date come from searchRowCells, so they read as in the
    // plain line. Port and HTTP port are taken from the record as numbers.
    const QList<QString> cells = searchRowCells(record, row);
    // "onvif" stays null here; the search command replaces it when the device also answered ONVIF.
    return QJsonObject{
        {QStringLiteral("row"), row + 1},
        {QStringLiteral("address"), cells[COL_IP]},
        {QStringLiteral("port"), record.TCPPort},
        {QStringLiteral("httpPort"), record.HttpPort},
        {QStringLiteral("mac"), cells[COL_MAC]},
        {QStringLiteral("cloudId"), cells[COL_CLOUDID]},
        {QStringLiteral("version"), cells[COL_VERSION]},
        {QStringLiteral("date"), cells[COL_DATE]},
        {QStringLiteral("mask"), ipv4Text(record.Submask)},
        {QStringLiteral("gateway"), ipv4Text(record.Gateway)},
        {QStringLiteral("hostName"), deviceText(record.HostName)},
        {QStringLiteral("native"), true},
        {QStringLiteral("onvif"), QJsonValue::Null},
        {QStringLiteral("marks"), markNames(marks.marks)},
    };
}

QJsonObject onvifDeviceJson(const OnvifDevice &device)
{
    return QJsonObject{
        {QStringLiteral("endpoint"), escapedDeviceText(device.endpoint)},
        {QStringLiteral("address"), ipv4Text(device.address)},
        {QStringLiteral("webAddress"), escapedDeviceText(device.webAddress)},
        {QStringLiteral("name"), escapedDeviceText(device.name)},
        {QStringLiteral("hardware"), escapedDeviceText(device.hardware)},
        {QStringLiteral("location"), escapedDeviceText(device.location)},
    };
}

QJsonObject loggedInDeviceJson(const DEV_INFO &record)
{
    // Only the version and date cells are used, so the row passed does not reach the result.
    const QList<QString> cells = addedRowCells(record, 0);
    return QJsonObject{
        {QStringLiteral("version"), cells[COL_VERSION]},
        {QStringLiteral("date"), cells[COL_DATE]},
        {QStringLiteral("serialNo"), deviceText(record.DeviceInfo.SerialNo)},
        {QStringLiteral("model"), deviceText(record.DeviceInfo.ModelName)},
    };
}
