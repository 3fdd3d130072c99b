#pragma once
// The items of a device table row in its QStandardItemModel: the cells' texts under the edit
// role, the check box of column 0 and, under the user role of that cell, the address of the row's
// record in the DeviceRecordList. A row inserted here goes into the model and the list at the same
// place, so every record's nIndex stays its row. User-interface thread only.
//
//     DEV_INFO *stored = insertDeviceRow(*model, records, row, searchRowCells(answer, row), record);
//     if (isDeviceRowChecked(*model, row)) ... deviceRowRecord(*model, row) == stored ...
#include "devices/DeviceRecordList.h"
#include "devices/records/DeviceRecords.h"

#include <QList>
#include <QString>

class QStandardItemModel;

// Inserts a row at `row` (the rows from there move down, their records' nIndex with them) holding
// cells, unticked, and stores record (with the ONVIF device of an ONVIF row) at the same place of
// records; returns the stored record.
DEV_INFO *insertDeviceRow(QStandardItemModel &model, DeviceRecordList &records, int row,
                          const QList<QString> &cells, const DEV_INFO &record,
                          DeviceRecordList::Onvif onvif = nullptr);

// The record whose address row's column-0 cell holds; null for a row out of range or without one.
DEV_INFO *deviceRowRecord(const QStandardItemModel &model, int row);

// Whether row has a check box and it is ticked.
bool isDeviceRowChecked(const QStandardItemModel &model, int row);
