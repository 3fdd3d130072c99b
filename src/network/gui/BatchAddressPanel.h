#pragma once
// The device panel's batch IP assignment (AutoconfigIP button): asks the start address, mask
// and gateway (ModifyIP), then every ticked device gets the next address, written without
// log-in (BatchAddressing), once the user has seen the plan (each device's present and new
// address) and agreed. Refusals and failed writes are told in message boxes.
#include "base/Ipv4Address.h"

#include <QObject>
#include <QString>

struct BatchPlan;
class DeviceTable;
class ModifyIP;
class QWidget;

class BatchAddressPanel : public QObject {
    Q_OBJECT
public:
    // panel: the device panel, parent of the dialog and the message boxes.
    BatchAddressPanel(DeviceTable &rows, QWidget *panel);

    // True when the batch was written (the caller searches again to show the new addresses);
    // false when cancelled or refused before any device changed.
    bool run(const QString &adminPassword);

private:
    // Shows what the batch will write and asks; true when the user chose Write.
    bool confirmPlan(const BatchPlan &plan, Ipv4Word mask, Ipv4Word gateway) const;

    DeviceTable &rows;
    QWidget *panel;
    ModifyIP *dialog = nullptr;   // kept, so the typed values stay for the next batch
};
