#include "online/gui/OnlineUpgradePanel.h"

#include <QWidget>

OnlineUpgradePanel::OnlineUpgradePanel(DeviceRowsAccess &rows, QWidget *panel)
    : rows(rows), panel(panel)
{
}

void OnlineUpgradePanel::start()
{
}
