#pragma once
// The LAN search worker: one object, started again for every search. It asks the SDK for every
// device that answers within nSearchTime, then delivers them one by one, without duplicates and
// in address order, through queued deviceSearch signals; stop() when nothing was found. When the
// search reached its limit, capReached follows the last device.
#include "devices/onvif/ProbeMatches.h"
#include "devices/records/DeviceRecords.h"

#include <QThread>
#include <vector>

// One LAN search through the SDK, waiting waitMs for answers: the devices found, without
// duplicates, in address order. Empty when the search failed or found nothing. *capReached (when
// given) tells whether the search hit its limit (SDK_SCAN_MAX_DEVICES devices, or the SDK said
// more answered than it could hold): the list may then miss devices. The search also goes to
// each of rangeAddresses by unicast (see SearchRanges.h), and then waits waitMs after the last.
std::vector<SDK_CONFIG_NET_COMMON_V2> searchLan(int waitMs, bool *capReached = nullptr,
                                                const std::vector<uint32_t> &rangeAddresses = {});

// The warning shown when a search reached its limit, translated for the device panel; listed is
// the number of devices the list holds.
QString searchCapText(int listed);

class CSearchDeviceThread : public QThread {
    Q_OBJECT
public:
    CSearchDeviceThread();

    int nSearchTime = 2000;   // how long the SDK waits for answers, in milliseconds
    std::vector<uint32_t> rangeAddresses;   // also searched by unicast; set before start()
    // Probes for ONVIF devices beside the search (Device/OnvifDestination) when true.
    bool probeOnvif = true;

signals:
    void deviceSearch(SDK_CONFIG_NET_COMMON_V2 deviceSearched);
    void stop();
    void capReached(int listed);
    // After the searched devices: an ONVIF device, either at the address of a searched one
    // (alsoSearched) or on its own.
    void onvifDeviceFound(OnvifDevice device, bool alsoSearched);

protected:
    void run() override;
};

Q_DECLARE_METATYPE(OnvifDevice)
