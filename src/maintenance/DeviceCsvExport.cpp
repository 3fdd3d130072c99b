/*
 * Builds the device list's CSV text and writes it through AtomicFile. deviceCsvText puts one
 * record per DeviceExportRow under the header record, exportDevicesCsv saves that text and gathers
 * the outcome, and deviceCsvMessage turns the outcome into the user's message.
 * exportDeviceTableCsv feeds it every row of the table.
 */
#include "maintenance/DeviceCsvExport.h"

#include "base/AtomicFile.h"
#include "base/CsvText.h"
#include "devices/DeviceTable.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// Prefixes an apostrophe when the first character is one of = + - @, so "-5" becomes "'-5"; empty
// text comes back as it is.
QString cellText(const QString &text)
{
    static const QString formulaStarts = QStringLiteral("=+-@");
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        return QLatin1Char('\'') + text;
    return text;
}

}   // namespace

const QStringList &deviceCsvHeaders()
{
    static const QStringList headers = {QStringLiteral("IP Address"), QStringLiteral("Port"),
                                        QStringLiteral("Mac Address"), QStringLiteral("CloudID"),
                                        QStringLiteral("Version"), QStringLiteral("Date"),
                                        QStringLiteral("RTSP")};
    return headers;
}

QByteArray deviceCsvText(const QVector<DeviceExportRow> &rows)
{
    // The header captions go in unprefixed; only device texts pass through cellText.
    QString text = csvRecord(deviceCsvHeaders());
    for (const DeviceExportRow &row : rows) {
        text += csvRecord({cellText(row.ip), cellText(row.port), cellText(row.mac),
                           cellText(row.cloudId), cellText(row.version), cellText(row.date), cellText(row.rtsp)});
    }
    return text.toUtf8();
}

DeviceCsvResult exportDevicesCsv(const QString &path, const QVector<DeviceExportRow> &rows)
{
    DeviceCsvResult result;
    result.path = path;
    AtomicFile out(path);
    // Stops at the first step that fails, so a failed open is never followed by a write or a
    // commit.
    result.saved = out.open() && out.write(deviceCsvText(rows)) && out.commit();
    if (!result.saved)
        result.error = out.errorReason();
    return result;
}

DeviceCsvResult exportDeviceTableCsv(const QString &path, const DeviceTable &rows)
{
    QVector<DeviceExportRow> table;
    for (int row = 0; row < rows.rowCount(); ++row)
        table.append(exportRowOf(rows, row));
    return exportDevicesCsv(path, table);
}

QString deviceCsvMessage(const DeviceCsvResult &result)
{
    if (result.saved)
        return QCoreApplication::translate("LeftWidget", "Export Data Successful");
    return QCoreApplication::translate("LeftWidget", "%1 could not be written: %2")
        .arg(QDir::toNativeSeparators(result.path), result.error);
}
