// The device panel's online upgrade button. Filled in by the online upgrade feature.
#include "devices/gui/LeftWidget.h"

void LeftWidget::on_onLineUpgradeButton_clicked()
{
}
