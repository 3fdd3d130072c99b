// The device panel's batch IP assignment (AutoconfigIP button). Filled in by that feature.
#include "devices/LeftWidget.h"

void LeftWidget::on_AutoconfigIP_clicked()
{
}
