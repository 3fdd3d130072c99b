/*
 * Pins a device key from a bare handshake, with no log-in. DeviceSession::identify learns the MAC
 * and fingerprint. An optional accepted fingerprint guards against a key switched since a person
 * saw it. KnownDevices::trust then records the pin for that MAC and address.
 */
#include "devices/sdk/DeviceTrust.h"

#include "devices/sdk/DeviceSdk.h"
#include "devices/sdk/KnownDevices.h"

bool acceptDeviceKey(const proto::Endpoint &device, int waitMs, DeviceIdentity *identity,
                     QString *error, const QString &expectedFingerprint)
{
    int code = 0;
    // Every error code other than SDK_TIMEOUT and SDK_LOGIN_NO_DEVICE reads as an incomplete
    // handshake, including a certificate that names no MAC.
    if (!DeviceSession::identify(device, waitMs, identity, &code)) {
        *error = code == SDK_TIMEOUT ? QStringLiteral("no answer from %1 in time")
                                           .arg(QString::fromStdString(device.toString()))
               : code == SDK_LOGIN_NO_DEVICE
                   ? QStringLiteral("nothing listens at %1").arg(QString::fromStdString(device.toString()))
                   : QStringLiteral("%1 did not complete a TLS handshake")
                         .arg(QString::fromStdString(device.toString()));
        return false;
    }
    // An empty expectedFingerprint skips this check and pins whatever key answered.
    if (!expectedFingerprint.isEmpty() && identity->fingerprint != expectedFingerprint) {
        *error = QStringLiteral("%1 now shows the key %2, not the key %3 that was accepted; nothing "
                                "was pinned")
                     .arg(QString::fromStdString(device.toString()), identity->fingerprint,
                          expectedFingerprint);
        return false;
    }
    // The result and *error here come from KnownDevices::trust.
    return KnownDevices::trust(identity->mac, identity->fingerprint, error,
                               QString::fromStdString(device.addressText()));
}
