#include "maintenance/DeviceExport.h"

#include "devices/DeviceRows.h"
#include "devices/DeviceRowsAccess.h"
#include "maintenance/xls/XlsBook.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

const QStringList &deviceExportHeaders()
{
    static const QStringList headers = {
        QStringLiteral("IP"),      QStringLiteral("NETIP Port"), QStringLiteral("MAC"),
        QStringLiteral("CloudID"), QStringLiteral("HW"),         QStringLiteral("FW Release Date"),
    };
    return headers;
}

static QStringList columnsOf(const DeviceExportRow &row)
{
    return {row.strIP, row.strPort, row.strMac, row.strCloudID, row.strVersion, row.strDate};
}

DeviceExportResult exportDevices(const QString &path, const QVector<DeviceExportRow> &rows)
{
    DeviceExportResult result;
    result.strPath = path;
    if (rows.isEmpty()) {
        result.status = DeviceExportResult::NothingToExport;
        return result;
    }

    XlsBook book;
    switch (book.load(path, &result.strDetail)) {
    case XlsBook::LoadResult::Loaded:
    case XlsBook::LoadResult::Missing:
        break;
    case XlsBook::LoadResult::Unreadable:
        result.status = DeviceExportResult::NotAWorkbook;
        return result;
    }

    XlsSheet *sheet = book.sheetCount() > 0 ? book.sheet(0) : book.addSheet(QStringLiteral("Sheet1"));
    int row = sheet->firstFreeRow();
    const bool needsHeader = row == 0;
    if (row + (needsHeader ? 1 : 0) + rows.size() > XlsSheet::kMaxRows) {
        result.status = DeviceExportResult::SheetFull;
        return result;
    }
    if (needsHeader) {
        const QStringList &headers = deviceExportHeaders();
        for (int c = 0; c < headers.size(); ++c)
            sheet->setText(0, c, headers.at(c));
        row = 1;
    }

    result.nFirstRow = row;
    for (int i = 0; i < rows.size(); ++i, ++row) {
        const QStringList values = columnsOf(rows.at(i));
        for (int c = 0; c < values.size(); ++c) {
            if (!sheet->setText(row, c, values.at(c))) {
                result.status = DeviceExportResult::RowRejected;
                result.nBadRow = i;
                return result;
            }
        }
    }

    if (!book.save(path, &result.strDetail)) {
        result.status = DeviceExportResult::SaveFailed;
        return result;
    }
    result.status = DeviceExportResult::Saved;
    return result;
}

DeviceExportRow exportRowOf(const DeviceRowsAccess &rows, int row)
{
    auto text = [&](int column) { return rows.rowText(row, column); };
    return {text(COL_IP), text(COL_PORT), text(COL_MAC), text(COL_CLOUDID), text(COL_VERSION), text(COL_DATE)};
}

DeviceExportResult exportDeviceTable(const QString &path, const DeviceRowsAccess &rows)
{
    QVector<DeviceExportRow> table;
    for (int row = 0; row < rows.rowCount(); ++row)
        table.append(exportRowOf(rows, row));
    return exportDevices(path, table);
}

bool exportDeviceRow(const QString &path, const DeviceRowsAccess &rows, int row)
{
    if (row < 0 || row >= rows.rowCount())
        return false;
    return exportDevices(path, {exportRowOf(rows, row)}).status == DeviceExportResult::Saved;
}

QString deviceExportMessage(const DeviceExportResult &result)
{
    const QString file = QDir::toNativeSeparators(result.strPath);
    switch (result.status) {
    case DeviceExportResult::Saved:
    case DeviceExportResult::NothingToExport:
        return QCoreApplication::translate("LeftWidget", "Export Data Successful");
    case DeviceExportResult::NotAWorkbook:
        return QCoreApplication::translate("LeftWidget",
            "Cannot export to %1: the file is not an Excel 97-2003 workbook that can be read "
            "(it may be damaged or protected with a password). The file was left unchanged.").arg(file);
    case DeviceExportResult::SheetFull:
        return QCoreApplication::translate("LeftWidget",
            "Cannot export to %1: its first sheet has no room for the devices "
            "(a sheet holds 65536 rows). The file was left unchanged.").arg(file);
    case DeviceExportResult::RowRejected:
        return QCoreApplication::translate("LeftWidget",
            "Cannot export to %1: row %2 holds a text longer than %3 characters. "
            "The file was left unchanged.").arg(file).arg(result.nBadRow + 1).arg(XlsSheet::kMaxTextLength);
    case DeviceExportResult::SaveFailed:
        return QCoreApplication::translate("LeftWidget",
            "Cannot save %1: %2. The devices were not exported; an existing file was left "
            "unchanged.").arg(file, result.strDetail);
    }
    return QString();
}

QString defaultExportPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QStringLiteral("/Data.xls");
}
