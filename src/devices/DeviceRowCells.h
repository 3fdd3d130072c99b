#pragma once
// The cells of a device table row, as the device panel shows them and quillmark-cli prints them.
#include "devices/records/DeviceRecords.h"

#include <QList>
#include <QString>

enum DeviceColumn {
    COL_NO,        // "NO.": 1-based row number, check box, the record's address
    COL_IP,        // "IP Address"
    COL_PORT,      // "Port"
    COL_STATUS,    // "Destribe": the latest step or outcome of an operation
    COL_MAC,       // "Mac Address"
    COL_CLOUDID,   // "CloudID"
    COL_VERSION,   // "Version"
    COL_DATE,      // "Date"
    COL_TYPE,      // "Type": how the device was found, our protocol ("Native"), ONVIF or both
    DEVICE_COLUMN_COUNT
};

// Texts that came from the device are escaped (escapedDeviceText), so a cell is always one line.

// A searched device at table row `row` (counted from 0). Version and date stay empty when the
// device reports no version.
QList<QString> searchRowCells(const SDK_CONFIG_NET_COMMON_V2 &record, int row);

// A device added by hand after its log-in, at table row `row`.
QList<QString> addedRowCells(const DEV_INFO &record, int row);

// The line quillmark-cli search prints for a searched device: the row's cells without the empty
// status and the type, separated by tabs. No cell holds a tab or a line break.
QString searchResultLine(const SDK_CONFIG_NET_COMMON_V2 &record, int row);

class DeviceTable;

// A row's device as a question or a summary names it: "address (MAC)".
QString rowDeviceName(const DeviceTable &rows, int row);

// The lines of a list in a message box: the first `shown`, then "... and N more", so a box
// about a large fleet still fits on the screen.
QString boxListText(const QStringList &lines, int shown = 16);
