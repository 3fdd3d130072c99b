/*
 * Runs a LAN search through the SDK on a worker QThread, with an ONVIF probe on a second
 * std::thread beside it. searchLan wraps the SDK scan: it collects the sources cut at their share,
 * tells whether the list may be incomplete and returns the records without duplicates in address
 * order, and searchCapText turns that into the panel's warning. run passes live answers on through
 * deviceAnswered and waitEndsIn while the scan waits, then stores the cut sources under m_cutMutex
 * and joins the probe. Only then does it emit the searched devices, capReached, the ONVIF devices,
 * and stop whenever no native device was found. m_stop is shared by the scan, the probe and
 * requestStop.
 */
#include "devices/search/CSearchDeviceThread.h"

#include "base/Ipv4Address.h"
#include "devices/sdk/DeviceSdk.h"
#include "devices/onvif/WsDiscovery.h"
#include "devices/search/OnvifMerge.h"
#include "devices/search/SearchResults.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLoggingCategory>
#include <QStringList>
#include <thread>
#include <vector>

// What a search found, for whoever asks (quillmark-cli --verbose, QT_LOGGING_RULES): off by default.
Q_LOGGING_CATEGORY(searchLog, "quillmark.search", QtInfoMsg)

CSearchDeviceThread::CSearchDeviceThread()
    : QThread(nullptr)
{
    // Registered so that onvifDeviceFound can carry an OnvifDevice through a queued connection to
    // a receiver on another thread.
    qRegisterMetaType<OnvifDevice>("OnvifDevice");
}

std::vector<SDK_CONFIG_NET_COMMON_V2> searchLan(int waitMs, bool *capReached,
                                                const std::vector<uint32_t> &rangeAddresses,
                                                const SdkScanWatch &watch,
                                                std::vector<uint32_t> *cutSources)
{
    if (capReached)
        *capReached = false;
    if (cutSources)
        cutSources->clear();
    std::vector<uint32_t> cut;
    SdkScanWatch watching = watch;
    // The wrapper records each cut source for the caller's *cutSources and still forwards it to
    // the caller's own onSourceCut.
    watching.onSourceCut = [&cut, &watch](uint32_t source) {
        cut.push_back(source);
        if (watch.onSourceCut)
            watch.onSourceCut(source);
    };
    std::vector<char> buffer(SDK_SCAN_BUFFER_SIZE, 0);
    int bytesWritten = 0;
    const uint8_t result =
        deviceSdk().SdkScanLanWatched(buffer.data(), int(buffer.size()), &bytesWritten, waitMs,
                                      rangeAddresses, watching);
    // Never trust the count beyond the buffer we handed over.
    bytesWritten = std::clamp(bytesWritten, 0, int(buffer.size()));
    // Integer division: bytes for three and a half records count as three records.
    const int records = bytesWritten / int(sizeof(SDK_CONFIG_NET_COMMON_V2));
    qCDebug(searchLog).noquote() << QStringLiteral("search device:%1").arg(records);
    // A failed scan returns nothing, with *capReached false and *cutSources empty, even if sources
    // were cut meanwhile.
    if (result == 0)
        return {};
    // A full buffer may have left devices out as surely as an SDK that says so.
    const bool full = result == SDK_SCAN_OVERFLOWED || records >= SDK_SCAN_MAX_DEVICES;
    if (full)
        qCDebug(searchLog).noquote() << QStringLiteral("search device: the limit of %1 devices was reached")
                                            .arg(SDK_SCAN_MAX_DEVICES);
    for (const uint32_t source : cut)
        qDebug().noquote() << QStringLiteral("search device: %1 reached its share of the search")
                                  .arg(ipv4Text(source));
    // For example, 40 devices and one source cut gives true; 40 devices and no cut gives false.
    if (capReached)
        *capReached = full || !cut.empty();
    if (cutSources)
        *cutSources = cut;
    return uniqueDevicesInAddressOrder(buffer.data(), bytesWritten);
}

QString searchCapText(int listed, const std::vector<uint32_t> &cutSources)
{
    QStringList sentences;
    // With one cut source and a list of 10, only that source's sentence is written. With no cut
    // sources, or a list at SDK_SCAN_MAX_DEVICES, the general sentence comes first.
    if (listed >= SDK_SCAN_MAX_DEVICES || cutSources.empty())
        sentences << QCoreApplication::translate(
                         "LeftWidget",
                         "The search reached its limit: %1 devices are listed, and more devices may "
                         "have answered than the list shows.")
                         .arg(listed);
    for (const uint32_t source : cutSources)
        sentences << QCoreApplication::translate(
                         "LeftWidget",
                         "More devices answered from %1 than one address may add "
                         "(SearchAnswersPerSource); the rest of its answers are not listed.")
                         .arg(ipv4Text(source));
    return sentences.join(QLatin1Char(' '));
}

void CSearchDeviceThread::startSearch()
{
    // A call while a search runs is ignored. Clearing m_stop keeps an earlier requestStop from
    // ending the new search at once.
    if (isRunning())
        return;
    m_stop.store(false);
    start(QThread::InheritPriority);
}

void CSearchDeviceThread::run()
{
    // The ONVIF probe waits beside our own search, on its own socket.
    std::vector<OnvifDevice> onvif;
    std::thread onvifProbe;
    proto::Endpoint onvifDestination;
    // The probe writes onvif by reference, so onvif is read only after the join below, and that
    // join must happen before run returns.
    if (probeOnvif && onvifDestinationSetting(&onvifDestination))
        onvifProbe = std::thread([&] { onvif = probeOnvifDevices(onvifDestination, nSearchTime, &m_stop); });
    SdkScanWatch watch;
    watch.onAnswer = [this](const SDK_CONFIG_NET_COMMON_V2 &answer) { emit deviceAnswered(answer); };
    watch.onWaitSet = [this](int remainingMs) { emit waitEndsIn(remainingMs); };
    watch.stop = &m_stop;
    bool full = false;
    std::vector<uint32_t> cut;
    const std::vector<SDK_CONFIG_NET_COMMON_V2> devices = searchLan(nSearchTime, &full, rangeAddresses, watch, &cut);
    {
        // Locked because cutSources() is read from the receiving thread.
        std::lock_guard<std::mutex> lock(m_cutMutex);
        m_cutSources = cut;
    }
    if (onvifProbe.joinable())
        onvifProbe.join();
    const OnvifMerge merged = mergeOnvifDevices(devices, onvif);
    // Answers that all lack a MAC text count as nothing found: the panel must leave the
    // searching state either way.
    if (devices.empty() && merged.onvifOnly.empty()) {
        emit stop();
        return;
    }
    for (const SDK_CONFIG_NET_COMMON_V2 &record : devices)
        emit deviceSearch(record);
    // capReached comes after the last deviceSearch and before any ONVIF signal.
    if (full)
        emit capReached(int(devices.size()));
    for (size_t i = 0; i < devices.size(); ++i) {
        // onvifOfNative runs parallel to devices; a negative entry means no ONVIF device shares
        // that address.
        if (merged.onvifOfNative[i] >= 0)
            emit onvifDeviceFound(onvif[size_t(merged.onvifOfNative[i])], true);
    }
    for (const OnvifDevice &device : merged.onvifOnly)
        emit onvifDeviceFound(device, false);
    if (devices.empty())
        emit stop();
}
