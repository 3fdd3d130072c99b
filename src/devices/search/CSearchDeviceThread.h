#pragma once
// The LAN search worker: one object, started again for every search. It asks the SDK for every
// device that answers within nSearchTime, then delivers them one by one, without duplicates and
// in address order, through queued deviceSearch signals; stop() when nothing was found.
#include "devices/records/DeviceRecords.h"

#include <QThread>
#include <vector>

// One LAN search through the SDK, waiting waitMs for answers: the devices found, without
// duplicates, in address order. Empty when the search failed or found nothing.
std::vector<SDK_CONFIG_NET_COMMON_V2> searchLan(int waitMs);

class CSearchDeviceThread : public QThread {
    Q_OBJECT
public:
    CSearchDeviceThread();

    int nSearchTime = 2000;   // how long the SDK waits for answers, in milliseconds

signals:
    void deviceSearch(SDK_CONFIG_NET_COMMON_V2 deviceSearched);
    void stop();

protected:
    void run() override;
};
