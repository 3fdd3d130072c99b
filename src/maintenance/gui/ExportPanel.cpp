#include "maintenance/gui/ExportPanel.h"

#include "maintenance/DeviceExport.h"
#include "ui/CMessageBox.h"

#include <QFileDialog>

ExportPanel::ExportPanel(const DeviceRowsAccess &rows, QWidget *panel)
    : rows(rows), panel(panel)
{
}

void ExportPanel::exportTable()
{
    // The export appends to an existing workbook, so choosing one is no reason to warn about
    // replacing it.
    const QString strPath = QFileDialog::getSaveFileName(panel, tr("Save File"), defaultExportPath(),
                                                         tr("Excel (*.xls)"), nullptr,
                                                         QFileDialog::DontConfirmOverwrite);
    if (strPath.isEmpty())
        return;

    const DeviceExportResult result = exportDeviceTable(strPath, rows);
    if (result.succeeded())
        CMessageBox::information(panel->window(), tr("Prompt"), deviceExportMessage(result), tr("OK"));
    else
        CMessageBox::critical(panel->window(), tr("Error"), deviceExportMessage(result), tr("OK"));
}
