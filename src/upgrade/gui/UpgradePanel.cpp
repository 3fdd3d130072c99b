// The device panel's firmware upgrade from a file (Browse and Upgrade buttons). Filled in by the
// upgrade feature.
#include "devices/gui/LeftWidget.h"

void LeftWidget::on_BrowseButton_clicked()
{
}

void LeftWidget::on_UpgradeButton_clicked()
{
}
