/*
 * Implements "trust": reads ADDR[:PORT] and an optional --timeout, asks acceptDeviceKey to pin the
 * key the device shows now, and reports the MAC, endpoint and fingerprint. It also reports whether
 * an earlier, different pin was replaced.
 */
#include "cli/CliCommand.h"
#include "cli/CommandLine.h"
#include "cli/DeviceAccess.h"
#include "devices/sdk/DeviceTrust.h"
#include "devices/sdk/KnownDevices.h"

#include <QJsonObject>

static CliCommand trustCommand("trust", "trust ADDR[:PORT] [--timeout MS]", [](const QStringList &args) {
    CommandLine line("trust", QStringLiteral("Accepts the key a device shows now (after a reset or a "
                                             "replacement) in place of the key pinned for its MAC."));
    line.addArgument(QStringLiteral("ADDR[:PORT]"),
                     QStringLiteral("the device's IPv4 address and TCP port (34567)"));
    line.addOption(QStringLiteral("timeout"), QStringLiteral("MS"),
                   QStringLiteral("how long to wait, 1 to 600000 milliseconds (3000)"));
    line.setNotes(QStringLiteral("Check the fingerprint printed against the device before relying on it: "
                                 "whoever answers at the address is trusted. The pins are kept in %1.")
                      .arg(KnownDevices::filePath()));
    int exitCode = 0;
    if (!line.parse(args, &exitCode))
        return exitCode;
    Ipv4Word address = 0;
    uint16_t port = 0;
    // Used only when --timeout is absent; a given value must be 1 to 600000.
    int timeoutMs = 3000;
    // Both the endpoint and the timeout must read cleanly before the device is contacted; either
    // failure returns kUsageError.
    if (!line.readIpv4Endpoint(QStringLiteral("ADDR[:PORT]"), line.argument(0), kDeviceTcpPort, &address, &port)
        || (line.isSet(QStringLiteral("timeout"))
            && !line.readNumber(QStringLiteral("--timeout"), line.value(QStringLiteral("timeout")), 1,
                                600000, &timeoutMs)))
        return kUsageError;
    DeviceIdentity identity;
    QString error;
    if (!acceptDeviceKey(proto::Endpoint{address, port}, timeoutMs, &identity, &error)) {
        cliErr(QStringLiteral("trust: %1\n").arg(error));
        return 1;
    }
    // A pin counts as replaced only when one existed and differs. No earlier pin, or the same key
    // pinned again, gives the plain "pinned" message and a null "replaced".
    const bool replaced = !identity.pinned.isEmpty() && identity.pinned != identity.fingerprint;
    const QJsonObject fields{{QStringLiteral("mac"), identity.mac},
                             {QStringLiteral("address"), ipv4Text(address)},
                             {QStringLiteral("port"), port},
                             {QStringLiteral("fingerprint"), identity.fingerprint},
                             {QStringLiteral("replaced"), replaced ? QJsonValue(identity.pinned) : QJsonValue::Null}};
    reportField(QStringLiteral("pinned"), fields,
                replaced ? QStringLiteral("Device %1 at %2:%3: key %4 pinned in place of %5\n")
                               .arg(identity.mac, ipv4Text(address))
                               .arg(port)
                               .arg(identity.fingerprint, identity.pinned)
                         : QStringLiteral("Device %1 at %2:%3: key %4 pinned\n")
                               .arg(identity.mac, ipv4Text(address))
                               .arg(port)
                               .arg(identity.fingerprint));
    return 0;
});
