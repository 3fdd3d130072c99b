// The network panel's Advance button: the advanced network settings dialog. Filled in by that
// feature.
#include "network/gui/NetParamWidget.h"

void NetParamWidget::on_AdvanceButton_clicked()
{
}
