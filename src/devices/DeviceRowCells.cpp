/*
 * Builds the cell texts of a device table row, one string per DeviceColumn, from either a searched
 * device's network record or an added device's DEV_INFO. The status and type cells are left empty.
 * Device texts pass through deviceText, and the version and date cells are filled only when a
 * version was reported. Also formats a search result line, a row's display name, and a capped list
 * for message boxes.
 */
#include "devices/DeviceRowCells.h"

#include "base/LocalText.h"
#include "devices/DeviceTable.h"

#include <QCoreApplication>

#include <QStringList>

namespace {

void setVersionAndDate(QList<QString> &cells, const char (&version)[64],
                       const int32_t (&buildTime)[8])
{
    // An empty version leaves both the version and the date cells empty, even when a build time is
    // present.
    if (version[0] == '\0')
        return;
    cells[COL_VERSION] = deviceText(version);
    cells[COL_DATE] = BuildDateText(buildTime);
}

}   // namespace

QList<QString> searchRowCells(const SDK_CONFIG_NET_COMMON_V2 &record, int row)
{
    QList<QString> cells(DEVICE_COLUMN_COUNT);
    // Rows count from 0, but the NO. cell shows them from 1.
    cells[COL_NO] = QString::number(row + 1);
    // The four address bytes are printed as decimal numbers; for example, 192, 168, 1, 10 gives
    // 192.168.1.10.
    cells[COL_IP] = QStringLiteral("%1.%2.%3.%4")
                        .arg(record.HostIP[0])
                        .arg(record.HostIP[1])
                        .arg(record.HostIP[2])
                        .arg(record.HostIP[3]);
    cells[COL_PORT] = QString::number(record.TCPPort);
    cells[COL_MAC] = deviceText(record.Mac);
    cells[COL_CLOUDID] = deviceText(CloudIdOfSearchRecord(record));
    setVersionAndDate(cells, record.SoftwareVersion, record.BuildTime);
    return cells;
}

QList<QString> addedRowCells(const DEV_INFO &record, int row)
{
    QList<QString> cells(DEVICE_COLUMN_COUNT);
    cells[COL_NO] = QString::number(row + 1);
    cells[COL_IP] = deviceText(record.szIP);
    cells[COL_PORT] = QString::number(uint32_t(record.nPort));
    cells[COL_MAC] = deviceText(record.NetCommon.Mac);
    cells[COL_CLOUDID] = deviceText(record.DeviceInfo.SerialNo);
    setVersionAndDate(cells, record.DeviceInfo.SoftwareVersion, record.DeviceInfo.BuildTime);
    return cells;
}

QString searchResultLine(const SDK_CONFIG_NET_COMMON_V2 &record, int row)
{
    QList<QString> cells = searchRowCells(record, row);
    // COL_TYPE has the higher index, so it is removed first. Removing COL_STATUS first would shift
    // the type column to 7, and removeAt(COL_TYPE) would then point past the end of the list.
    cells.removeAt(COL_TYPE);     // the search prints it only when asked to probe ONVIF too
    cells.removeAt(COL_STATUS);   // empty after a search
    return QStringList(cells).join(QLatin1Char('\t'));
}

QString rowDeviceName(const DeviceTable &rows, int row)
{
    return QStringLiteral("%1 (%2)").arg(rows.rowText(row, COL_IP), rows.rowText(row, COL_MAC));
}

QString boxListText(const QStringList &lines, int shown)
{
    // With shown at 16 and 20 lines, the text is the first 16 lines followed by "... and 4 more".
    if (lines.size() <= shown)
        return lines.join(QLatin1Char('\n'));
    return lines.mid(0, shown).join(QLatin1Char('\n')) + QLatin1Char('\n')
         + QCoreApplication::translate("DeviceRowCells", "... and %1 more").arg(lines.size() - shown);
}
