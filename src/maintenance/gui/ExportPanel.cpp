// The device panel's Export button: the device table appended to an Excel 97-2003 workbook.
#include "devices/DeviceRows.h"
#include "devices/gui/LeftWidget.h"
#include "maintenance/DeviceExport.h"
#include "ui/CMessageBox.h"

#include <QFileDialog>
#include <QStandardItemModel>

// The exported texts of table row `row`: every column but "NO." and "Destribe".
static DeviceExportRow exportRowOf(const QStandardItemModel *model, int row)
{
    auto text = [&](int column) { return model->index(row, column).data(Qt::EditRole).toString(); };
    return {text(COL_IP), text(COL_PORT), text(COL_MAC), text(COL_CLOUDID), text(COL_VERSION), text(COL_DATE)};
}

void LeftWidget::on_ExportBtn_clicked()
{
    // The export appends to an existing workbook, so choosing one is no reason to warn about
    // replacing it.
    const QString strPath = QFileDialog::getSaveFileName(this, tr("Save File"), defaultExportPath(),
                                                         tr("Excel (*.xls)"), nullptr,
                                                         QFileDialog::DontConfirmOverwrite);
    if (strPath.isEmpty())
        return;

    // The whole table goes in one load-append-save cycle: all rows are written or none.
    QVector<DeviceExportRow> rows;
    for (int row = 0; row < pModel->rowCount(); ++row)
        rows.append(exportRowOf(pModel, row));
    const DeviceExportResult result = exportDevices(strPath, rows);
    if (result.succeeded())
        CMessageBox::information(window(), tr("Prompt"), deviceExportMessage(result), tr("OK"));
    else
        CMessageBox::critical(window(), tr("Error"), deviceExportMessage(result), tr("OK"));
}

bool LeftWidget::writeToExcel(int nIndex, QString strPath)
{
    if (nIndex < 0 || nIndex >= pModel->rowCount())
        return false;
    return exportDevices(strPath, {exportRowOf(pModel, nIndex)}).status == DeviceExportResult::Saved;
}
