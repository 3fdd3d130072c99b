/*
 * Asks for a target file, runs the workbook or CSV export of the device table, and shows the
 * outcome in a message box on the panel's window.
 */
#include "maintenance/gui/ExportPanel.h"

#include "maintenance/DeviceCsvExport.h"
#include "maintenance/DeviceExport.h"
#include "widgets/CMessageBox.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

ExportPanel::ExportPanel(const DeviceTable &rows, QWidget *panel)
    : rows(rows), panel(panel)
{
}

void ExportPanel::exportTable()
{
    // The export appends to an existing workbook, so choosing one is no reason to warn about
    // replacing it.
    const QString excel = tr("Excel (*.xls)");
    const QString csv = tr("CSV (*.csv)");
    QString chosenFilter;
    const QString path = QFileDialog::getSaveFileName(panel, tr("Save File"), defaultExportPath(),
                                                      excel + QLatin1String(";;") + csv, &chosenFilter,
                                                      QFileDialog::DontConfirmOverwrite);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    // Either the CSV filter or a .csv name in any case picks CSV, so "list.CSV" saved under the
    // Excel filter still goes to CSV.
    if (chosenFilter == csv || path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
        exportCsv(path);
        return;
    }

    const DeviceExportResult result = exportDeviceTable(path, rows);
    // NothingToExport also counts as success and shows the success message.
    if (result.succeeded())
        CMessageBox::information(panel->window(), tr("Prompt"), deviceExportMessage(result), tr("OK"));
    else
        CMessageBox::critical(panel->window(), tr("Error"), deviceExportMessage(result), tr("OK"));
}

void ExportPanel::exportCsv(const QString &path)
{
    // A CSV file is replaced whole, unlike a workbook, which is appended to.
    if (QFileInfo::exists(path)
        && CMessageBox::question(panel->window(), tr("Prompt"),
                                 tr("%1 already exists. Replace it?").arg(QDir::toNativeSeparators(path)),
                                 tr("Replace"), tr("Cancel"))
               != 0)
        return;
    const DeviceCsvResult result = exportDeviceTableCsv(path, rows);
    // An empty table still writes a file holding only the header record.
    if (result.saved)
        CMessageBox::information(panel->window(), tr("Prompt"), deviceCsvMessage(result), tr("OK"));
    else
        CMessageBox::critical(panel->window(), tr("Error"), deviceCsvMessage(result), tr("OK"));
}
