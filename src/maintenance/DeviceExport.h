#pragma once
// Export of the device list to an Excel 97-2003 workbook: the six exported columns of each
// device row are appended to the first sheet, below a single header row.
#include <QString>
#include <QVector>

class DeviceTable;

// The exported texts of one device-table row, in sheet column order.
struct DeviceExportRow {
    QString ip;
    QString port;
    QString mac;
    QString cloudId;
    QString version;
    QString date;
    // The RTSP address of each media profile of an ONVIF device, space-separated (CSV only; its
    // initializer lets a row be written with the six texts above alone).
    QString rtsp{};
};

// The header row: "IP", "NETIP Port", "MAC", "CloudID", "HW", "FW Release Date".
const QStringList &deviceExportHeaders();

struct DeviceExportResult {
    enum Status {
        Saved,             // every row was appended and the file saved
        NothingToExport,   // no rows: no file was created or touched
        NotAWorkbook,      // the file exists but cannot be read as a workbook; left unchanged
        Protected,         // the workbook is protected with a password; left unchanged
        OlderFormat,       // a workbook older than Excel 97; left unchanged
        NotAWorksheet,     // the workbook's first sheet holds no cells (a chart); left unchanged
        Signed,            // the workbook is digitally signed; left unchanged
        SheetFull,         // the first sheet has no room for the rows; left unchanged
        RowRejected,       // a row holds a text the format cannot store; left unchanged
        SaveFailed,        // the file could not be written; an existing one is left unchanged
    };
    Status status = Saved;
    QString path;
    int firstRow = -1;   // sheet row of the first appended device (Saved)
    int badRow = -1;     // index of the rejected row (RowRejected)
    QString detail;      // why reading or saving failed, for diagnostics (not translated)

    // True when the user may be told the export succeeded.
    bool succeeded() const { return status == Saved || status == NothingToExport; }
};

// Appends rows to the workbook at path in one read-append-save cycle: all rows are written or
// none, and an existing file is replaced only by a complete new one. A missing (or empty) file
// becomes a new workbook with a sheet "Sheet1". An existing workbook is edited record by record
// (XlsAppend), so everything it holds besides the new rows is kept; one that cannot be kept
// whole is refused and left as it was.
DeviceExportResult exportDevices(const QString &path, const QVector<DeviceExportRow> &rows);

// The exported texts of the device table's row `row`: every column but "NO." and "Destribe".
DeviceExportRow exportRowOf(const DeviceTable &rows, int row);

// The whole device table in one load-append-save cycle: all rows are written or none.
DeviceExportResult exportDeviceTable(const QString &path, const DeviceTable &rows);

// Row `row` alone; false when there is no such row or the export failed.
bool exportDeviceRow(const QString &path, const DeviceTable &rows, int row);

// The message for the user, translated in the context of the device panel that shows it:
// "Export Data Successful" on success, otherwise which file failed and why.
QString deviceExportMessage(const DeviceExportResult &result);

// The proposed target: "Data.xls" in the user's desktop folder.
QString defaultExportPath();
