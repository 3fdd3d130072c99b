// The device panel's spreadsheet export (Export button). Filled in by the export feature.
#include "devices/LeftWidget.h"

void LeftWidget::on_ExportBtn_clicked()
{
}

bool LeftWidget::writeToExcel(int nIndex, QString strPath)
{
    Q_UNUSED(nIndex);
    Q_UNUSED(strPath);
    return false;
}
