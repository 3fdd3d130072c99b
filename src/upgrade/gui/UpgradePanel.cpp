#include "upgrade/gui/UpgradePanel.h"

#include <QWidget>

UpgradePanel::UpgradePanel(DeviceRowsAccess &rows, QWidget *panel)
    : rows(rows), panel(panel)
{
}

void UpgradePanel::browse()
{
}

void UpgradePanel::upgrade()
{
}
