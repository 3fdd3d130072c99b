#pragma once
// The search marks (SearchMarks.h) in the device table: the Type cell of a marked row names the
// marks after the type and carries a warning icon; the Type, IP and MAC cells explain them in a
// tool tip. A row keeps its answer, so an answer arriving later with the same MAC marks both.
#include "devices/records/DeviceRecords.h"

#include <QString>

class QStandardItemModel;

// Row `row` of model was just filled from `answer`: marks it, and every other row whose
// answer announces the same MAC from elsewhere.
void markSearchedRow(QStandardItemModel *model, int row, const SDK_CONFIG_NET_COMMON_V2 &answer);

// Sets the Type cell of row to typeText, keeping the row's marks after it.
void setTypeCell(QStandardItemModel *model, int row, const QString &typeText);
