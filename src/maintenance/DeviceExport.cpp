/*
 * Turns device-table rows into the six exported texts and writes them to an Excel 97-2003
 * workbook, as a new book or appended to an existing one. exportDevices chooses by what lies at
 * the target: nothing or an empty file goes to exportToNewWorkbook, a regular file to
 * appendToWorkbook, and anything else is refused. Both fill one DeviceExportResult, whose status
 * deviceExportMessage turns into the user's text. exportDeviceTable and exportDeviceRow gather
 * their rows with exportRowOf first.
 */
#include "maintenance/DeviceExport.h"

#include "base/AtomicFile.h"
#include "devices/DeviceRowCells.h"
#include "devices/OnvifRow.h"
#include "devices/DeviceTable.h"
#include "maintenance/xls/CompoundFile.h"
#include "maintenance/xls/XlsAppend.h"
#include "maintenance/xls/XlsBook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

const QStringList &deviceExportHeaders()
{
    static const QStringList headers = {
        QStringLiteral("IP"),
        QStringLiteral("NETIP Port"),
        QStringLiteral("MAC"),
        QStringLiteral("CloudID"),
        QStringLiteral("HW"),
        QStringLiteral("FW Release Date"),
    };
    return headers;
}

// The six sheet columns in header order; the rtsp text is left out, so workbooks never carry it.
static QStringList columnsOf(const DeviceExportRow &row)
{
    return {row.ip, row.port, row.mac, row.cloudId, row.version, row.date};
}

namespace {

// TextTooLong becomes RowRejected, and a value outside the enum falls through to NotAWorkbook.
DeviceExportResult::Status statusOf(XlsAppendResult::Status status)
{
    switch (status) {
    case XlsAppendResult::Appended: return DeviceExportResult::Saved;
    case XlsAppendResult::Damaged: return DeviceExportResult::NotAWorkbook;
    case XlsAppendResult::Encrypted: return DeviceExportResult::Protected;
    case XlsAppendResult::OlderFormat: return DeviceExportResult::OlderFormat;
    case XlsAppendResult::NotAWorksheet: return DeviceExportResult::NotAWorksheet;
    case XlsAppendResult::Signed: return DeviceExportResult::Signed;
    case XlsAppendResult::SheetFull: return DeviceExportResult::SheetFull;
    case XlsAppendResult::TextTooLong: return DeviceExportResult::RowRejected;
    }
    return DeviceExportResult::NotAWorkbook;
}

// On failure the status is SaveFailed and detail holds AtomicFile's reason. It overwrites any
// status set before it, so it is called only after the append has succeeded.
bool save(const QString &path, const QByteArray &file, DeviceExportResult *result)
{
    AtomicFile out(path);
    if (!out.open() || !out.write(file) || !out.commit()) {
        result->status = DeviceExportResult::SaveFailed;
        result->detail = out.errorReason();
        return false;
    }
    result->status = DeviceExportResult::Saved;
    return true;
}

// A new workbook: the header in row 0, the devices below it.
void exportToNewWorkbook(const QVector<DeviceExportRow> &rows, DeviceExportResult *result)
{
    XlsBook book;
    XlsSheet *sheet = book.addSheet(QStringLiteral("Sheet1"));
    const QStringList &headers = deviceExportHeaders();
    for (int c = 0; c < headers.size(); ++c)
        sheet->setText(0, c, headers.at(c));
    // Device i goes to sheet row 1 + i, so three devices fill rows 1 to 3 under the header.
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList values = columnsOf(rows.at(i));
        for (int c = 0; c < values.size(); ++c) {
            // A rejected text stops the export before anything is saved; badRow is the device's
            // index in rows, not its sheet row.
            if (!sheet->setText(1 + i, c, values.at(c))) {
                result->status = DeviceExportResult::RowRejected;
                result->badRow = i;
                return;
            }
        }
    }
    // The book is saved only after every cell was accepted, so a rejected row never creates a
    // file.
    if (!book.save(result->path, &result->detail)) {
        result->status = DeviceExportResult::SaveFailed;
        return;
    }
    result->status = DeviceExportResult::Saved;
    result->firstRow = 1;
}

void appendToWorkbook(const QVector<DeviceExportRow> &rows, DeviceExportResult *result)
{
    QFile file(result->path);
    // A file over the limit is refused before it is read, so it is never loaded into memory.
    if (file.size() > kMaxCompoundFileSize) {
        result->status = DeviceExportResult::NotAWorkbook;
        result->detail = QStringLiteral("larger than %1 MiB").arg(kMaxCompoundFileSize >> 20);
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result->status = DeviceExportResult::NotAWorkbook;
        result->detail = file.errorString();
        return;
    }
    // Reads at most one byte past the limit, so the buffer stays bounded even if the file grew
    // after the size check.
    const QByteArray workbook = file.read(kMaxCompoundFileSize + 1);
    file.close();

    QVector<QStringList> table;
    for (const DeviceExportRow &row : rows)
        table.append(columnsOf(row));
    QByteArray appended;
    // The edited workbook goes into appended; the file on disk is touched only by save below.
    const XlsAppendResult edit = appendRowsToWorkbook(workbook, deviceExportHeaders(), table, &appended);
    result->status = statusOf(edit.status);
    result->detail = edit.detail;
    result->badRow = edit.badRow;
    // Status, detail and badRow come from the edit first; save then sets Saved or SaveFailed, and
    // firstRow is filled only when the file was written.
    if (edit.status == XlsAppendResult::Appended && save(result->path, appended, result))
        result->firstRow = edit.firstRow;
}

}   // namespace

DeviceExportResult exportDevices(const QString &path, const QVector<DeviceExportRow> &rows)
{
    DeviceExportResult result;
    result.path = path;
    // An empty list returns before the path is looked at, so no file is created or checked.
    if (rows.isEmpty()) {
        result.status = DeviceExportResult::NothingToExport;
        return result;
    }
    const QFileInfo info(path);
    if (!info.exists() || (info.isFile() && info.size() == 0)) {   // an empty file holds nothing to keep
        exportToNewWorkbook(rows, &result);
    } else if (!info.isFile()) {
        result.status = DeviceExportResult::NotAWorkbook;
        result.detail = QStringLiteral("not a file");
    } else {
        appendToWorkbook(rows, &result);
    }
    return result;
}

DeviceExportRow exportRowOf(const DeviceTable &rows, int row)
{
    auto text = [&](int column) { return rows.rowText(row, column); };
    QStringList streams;
    // records() is not const only because workers change records through it; this only reads.
    if (const DeviceRecordList::Onvif onvif = const_cast<DeviceTable &>(rows).records().onvif(row)) {
        for (const OnvifStream &stream : onvif->streams())
            streams << stream.uri;
    }
    // Profile addresses are joined with single spaces, so two profiles give "uri1 uri2".
    return {text(COL_IP), text(COL_PORT), text(COL_MAC), text(COL_CLOUDID), text(COL_VERSION), text(COL_DATE),
            streams.join(QLatin1Char(' '))};
}

DeviceExportResult exportDeviceTable(const QString &path, const DeviceTable &rows)
{
    // An empty table reaches exportDevices as an empty list and ends as NothingToExport.
    QVector<DeviceExportRow> table;
    for (int row = 0; row < rows.rowCount(); ++row)
        table.append(exportRowOf(rows, row));
    return exportDevices(path, table);
}

bool exportDeviceRow(const QString &path, const DeviceTable &rows, int row)
{
    // An out-of-range row returns false without touching the file.
    if (row < 0 || row >= rows.rowCount())
        return false;
    // The list always holds one row here, so NothingToExport cannot occur; only Saved counts.
    return exportDevices(path, {exportRowOf(rows, row)}).status == DeviceExportResult::Saved;
}

QString deviceExportMessage(const DeviceExportResult &result)
{
    const QString file = QDir::toNativeSeparators(result.path);
    switch (result.status) {
    case DeviceExportResult::Saved:
    case DeviceExportResult::NothingToExport:
        return QCoreApplication::translate("LeftWidget", "Export Data Successful");
    case DeviceExportResult::NotAWorkbook:
        return QCoreApplication::translate("LeftWidget",
                                           "Cannot export to %1: the file is not an Excel 97-2003 workbook that can be read "
                                           "(it may be damaged or protected with a password). The file was left unchanged.")
            .arg(file);
    case DeviceExportResult::Protected:
        return QCoreApplication::translate("LeftWidget",
                                           "Cannot export to %1: the workbook is protected with a password. The file was left unchanged.")
            .arg(file);
    case DeviceExportResult::OlderFormat:
        return QCoreApplication::translate("LeftWidget",
                                           "Cannot export to %1: the workbook was saved in a format older than Excel 97, to which the export "
                                           "cannot add rows. The file was left unchanged.")
            .arg(file);
    case DeviceExportResult::NotAWorksheet:
        return QCoreApplication::translate("LeftWidget",
                                           "Cannot export to %1: the first sheet of the workbook is a chart or another kind of sheet without "
                                           "cells. The file was left unchanged.")
            .arg(file);
    case DeviceExportResult::Signed:
        return QCoreApplication::translate("LeftWidget",
                                           "Cannot export to %1: the workbook is digitally signed, and adding rows would break its signature. "
                                           "The file was left unchanged.")
            .arg(file);
    case DeviceExportResult::SheetFull:
        return QCoreApplication::translate("LeftWidget",
                                           "Cannot export to %1: its first sheet has no room for the devices "
                                           "(a sheet holds 65536 rows). The file was left unchanged.")
            .arg(file);
    // badRow + 1 counts devices from one, so a rejection of the first device reads as row 1; the
    // limit is shown as 2 * kMaxTextLength bytes.
    case DeviceExportResult::RowRejected:
        return QCoreApplication::translate("LeftWidget",
                                           "Cannot export to %1: row %2 holds a text too long for a cell, which takes %3 bytes (as many "
                                           "characters of Western European text, half as many of other scripts). The file was left "
                                           "unchanged.")
            .arg(file)
            .arg(result.badRow + 1)
            .arg(2 * XlsSheet::kMaxTextLength);
    case DeviceExportResult::SaveFailed:
        return QCoreApplication::translate("LeftWidget",
                                           "Cannot save %1: %2. The devices were not exported; an existing file was left "
                                           "unchanged.")
            .arg(file, result.detail);
    }
    return QString();
}

QString defaultExportPath()
{
    // Qt accepts forward slashes on every platform, so "/Data.xls" is joined as it is.
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QStringLiteral("/Data.xls");
}
