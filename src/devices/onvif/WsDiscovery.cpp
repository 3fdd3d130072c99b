/*
 * Sends one ONVIF probe and collects answers until a deadline passes or a stop flag is set. The
 * destination comes from a device setting, and the MessageID is a fresh UUID, so parseProbeMatches
 * accepts only answers to this probe. Answers are merged by endpoint reference.
 */
#include "devices/onvif/WsDiscovery.h"

#include "devices/sdk/SdkSettings.h"

#include <QHash>
#include <QUuid>
#include <QtDebug>

using namespace proto;

bool onvifDestinationSetting(Endpoint *destination)
{
    const QString key = QStringLiteral("OnvifDestination");
    const QString value = deviceSetting(key, QStringLiteral("239.255.255.250:3702")).trimmed();
    if (value.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0)
        return false;
    if (!Endpoint::parse(value.toStdString(), kWsDiscoveryPort, destination)) {
        qWarning().noquote() << QStringLiteral("%1: ignoring '%2' (not ADDRESS[:PORT] or off); no ONVIF probe is sent")
                                    .arg(deviceSettingOrigin(key), value);
        return false;
    }
    return true;
}

std::vector<OnvifDevice> probeOnvifDevices(const Endpoint &destination, int waitMs,
                                           const std::atomic<bool> *stop)
{
    const int stopPollMs = 40;
    const Deadline deadline(waitMs);
    Socket socket = udpBind(Endpoint{0, 0});
    if (!socket.valid())
        return {};
    const QString messageId = QStringLiteral("uuid:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QByteArray probe = probeMessage(messageId);
    if (sendTo(socket, probe.constData(), size_t(probe.size()), destination) != IoStatus::Ok)
        return {};

    std::vector<OnvifDevice> devices;
    QHash<QString, size_t> placeOfEndpoint;
    QByteArray buffer(kMaxProbeMatchesBytes, Qt::Uninitialized);
    while (!deadline.expired() && !(stop && stop->load())) {
        size_t size = 0;
        Endpoint from;
        // With a stop flag, each receive waits at most stopPollMs, so a set flag is noticed within
        // about 40 ms. Without a flag, or in the last 40 ms, it waits for the whole remaining
        // time.
        const Deadline wait = stop && deadline.remainingMs() > stopPollMs ? Deadline(stopPollMs) : deadline;
        const IoStatus status = receiveFrom(socket, buffer.data(), size_t(buffer.size()), &size, &from, wait);
        if (status == IoStatus::Timeout)
            continue;
        // Any receive error other than a timeout ends gathering; the devices found so far are
        // still returned.
        if (status != IoStatus::Ok)
            break;
        if (size > size_t(buffer.size()))
            continue;   // cut: never read half an answer
        for (OnvifDevice &device : parseProbeMatches(buffer.left(qsizetype(size)), messageId, from.address)) {
            // placeOfEndpoint maps an endpoint reference to its index in devices. A known device
            // is replaced even when the list is full, while a new one beyond kMaxOnvifDevices is
            // dropped.
            const auto known = placeOfEndpoint.constFind(device.endpoint);
            if (known != placeOfEndpoint.cend()) {
                devices[*known] = std::move(device);
            } else if (int(devices.size()) < kMaxOnvifDevices) {
                placeOfEndpoint.insert(device.endpoint, devices.size());
                devices.push_back(std::move(device));
            }
        }
    }
    return devices;
}
