#pragma once
// Joins the devices of the ONVIF probe to those of our own search: a device that answered both
// is one row, matched by its address.
#include "devices/onvif/ProbeMatches.h"
#include "devices/records/DeviceRecords.h"

#include <QString>

#include <vector>

struct OnvifMerge {
    std::vector<int> onvifOfNative;       // per searched device: the index of the ONVIF device at its
                                          // address (the first one listed), -1 for none
    std::vector<OnvifDevice> onvifOnly;   // the other ONVIF devices, in address order
};

OnvifMerge mergeOnvifDevices(const std::vector<SDK_CONFIG_NET_COMMON_V2> &searched,
                             const std::vector<OnvifDevice> &onvif);

// The Type cell of a row: "Native" (our protocol), "ONVIF", or both, translated.
QString deviceTypeText(bool native, bool onvif);

// The status cell of an ONVIF-only row: its name, hardware and location (escaped device texts),
// those it gave, joined by " / ".
QString onvifDescription(const OnvifDevice &device);
