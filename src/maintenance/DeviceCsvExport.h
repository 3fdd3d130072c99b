#pragma once
// Export of the device list to a CSV file: UTF-8, a header row of the table's column captions
// ("IP Address", "Port", "Mac Address", "CloudID", "Version", "Date", then "RTSP": the RTSP address
// of each media profile of an ONVIF device, space-separated), one record per device,
// fields quoted as RFC 4180 says. The file is replaced only by a complete new one (AtomicFile).
#include "maintenance/DeviceExport.h"

#include <QByteArray>
#include <QString>
#include <QVector>

class DeviceTable;

// The header captions, untranslated as the table's model holds them.
const QStringList &deviceCsvHeaders();

// The whole CSV text. A cell that a spreadsheet would take for a formula (beginning with "=",
// "+", "-" or "@") gets a leading apostrophe, so a device's text can never run as one.
QByteArray deviceCsvText(const QVector<DeviceExportRow> &rows);

struct DeviceCsvResult {
    bool saved = false;
    QString path;
    QString error;   // why the file could not be written (AtomicFile's reason)
};

// Writes the rows to path; an existing file is left as it was when anything fails.
DeviceCsvResult exportDevicesCsv(const QString &path, const QVector<DeviceExportRow> &rows);
DeviceCsvResult exportDeviceTableCsv(const QString &path, const DeviceTable &rows);

// "Export Data Successful", or which file failed and why; translated for the device panel.
QString deviceCsvMessage(const DeviceCsvResult &result);
