#pragma once
// The LAN search worker: one object, started again for every search. It asks the SDK for every
// device that answers within nSearchTime. Each answer is passed on as it arrives (deviceAnswered,
// repeated answers of a device included), with the time the search still waits (waitEndsIn).
// Once the wait is over (or requestStop() ended it early) the worker delivers the devices one by
// one, without duplicates and in address order, through deviceSearch signals; stop() when nothing
// was found. When the search reached its limit, capReached follows the last device.
#include "devices/onvif/ProbeMatches.h"
#include "devices/records/DeviceRecords.h"
#include "devices/sdk/DeviceSdk.h"

#include <QThread>
#include <atomic>
#include <mutex>
#include <vector>

// One LAN search through the SDK, waiting waitMs for answers: the devices found, without
// duplicates, in address order. Empty when the search failed or found nothing. *capReached (when
// given) tells whether the search hit its limit (SDK_SCAN_MAX_DEVICES devices, or the SDK said
// more answered than it could hold, or a source address reached its share,
// Device/SearchAnswersPerSource): the list may then miss devices. *cutSources (when given)
// receives the source addresses (host order) whose further devices were dropped. The search
// also goes to each of rangeAddresses by unicast (see SearchRanges.h), and then waits waitMs after
// the last. watch (see SdkScanWatch) hears of the answers as they arrive and can end the search
// early.
std::vector<SDK_CONFIG_NET_COMMON_V2> searchLan(int waitMs, bool *capReached = nullptr,
                                                const std::vector<uint32_t> &rangeAddresses = {},
                                                const SdkScanWatch &watch = SdkScanWatch(),
                                                std::vector<uint32_t> *cutSources = nullptr);

// The warning shown when a search reached its limit, translated for the device panel; listed is
// the number of devices the list holds, cutSources the source addresses that reached their share
// (named in the warning). With cutSources alone, the list as a whole was not full.
QString searchCapText(int listed, const std::vector<uint32_t> &cutSources = {});

class CSearchDeviceThread : public QThread {
    Q_OBJECT
public:
    CSearchDeviceThread();

    int nSearchTime = 2000;                 // how long the SDK waits for answers, in milliseconds
    std::vector<uint32_t> rangeAddresses;   // also searched by unicast; set before start()
    // Probes for ONVIF devices beside the search (Device/OnvifDestination) when true.
    bool probeOnvif = true;

    // Starts a search that requestStop() has not ended yet.
    void startSearch();
    // Ends the running search early (any thread): it keeps what has answered so far.
    void requestStop() { m_stop.store(true); }
    // The source addresses the last search cut at their share (for the cap line); read after
    // capReached, on the thread that receives it.
    std::vector<uint32_t> cutSources() const
    {
        std::lock_guard<std::mutex> lock(m_cutMutex);
        return m_cutSources;
    }

signals:
    // An answer as it arrived, from the searching thread; a device may answer more than once.
    void deviceAnswered(SDK_CONFIG_NET_COMMON_V2 answer);
    // The search waits remainingMs more (sent at the start, and again after the last range
    // datagram).
    void waitEndsIn(int remainingMs);
    void deviceSearch(SDK_CONFIG_NET_COMMON_V2 deviceSearched);
    void stop();
    void capReached(int listed);
    // After the searched devices: an ONVIF device, either at the address of a searched one
    // (alsoSearched) or on its own.
    void onvifDeviceFound(OnvifDevice device, bool alsoSearched);

protected:
    void run() override;

private:
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_cutMutex;
    std::vector<uint32_t> m_cutSources;
};

Q_DECLARE_METATYPE(OnvifDevice)
