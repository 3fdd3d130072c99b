#pragma once
// Accepting a device's new key: asks the device at an address who it is (a TLS handshake, no
// log-in) and pins the key it shows for the MAC it names, replacing the key pinned before.
#include "devices/sdk/DeviceSession.h"

#include <QString>

// True when the key was pinned; *identity tells the MAC, the new fingerprint and the one it
// replaced (empty when none was pinned). False with *error otherwise. With expectedFingerprint
// (the key a person was shown and accepted), a device that now shows another key is refused
// and nothing is pinned.
bool acceptDeviceKey(const proto::Endpoint &device, int waitMs, DeviceIdentity *identity,
                     QString *error, const QString &expectedFingerprint = QString());
