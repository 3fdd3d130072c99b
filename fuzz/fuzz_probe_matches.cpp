// The WS-Discovery answer reader: any datagram from the LAN, answering our probe or not.
#include "devices/onvif/ProbeMatches.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray datagram(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString probeId = QStringLiteral("uuid:0f5d604c-81ac-4abc-8010-51dbffad55f2");
    const std::vector<OnvifDevice> devices = parseProbeMatches(datagram, probeId, 0x0a020002);
    if (devices.size() > size_t(kMaxProbeMatchesPerAnswer))
        __builtin_trap();
    for (const OnvifDevice &device : devices) {
        if (device.endpoint.trimmed().isEmpty())
            __builtin_trap();
    }
    return 0;
}
