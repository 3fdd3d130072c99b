#pragma once
// The password cost each device has announced, remembered for the life of the process (in memory,
// at most 4096 devices): a later challenge in the device's name that asks for less is refused, as
// a host posing as the device would, to get a proof cheaper to attack. Only a device that proved
// it holds the user's keys (a log-in, a signed answer to a write) is remembered. Any thread.
#include "devices/protocol/Proof.h"

#include <QString>

namespace KdfMemory {

// False when kdf asks for fewer passes or less memory than the device with this MAC announced
// before; true when nothing is known of it.
bool atLeastKnown(const QString &mac, const proto::KdfParams &kdf);

// Remembers kdf for the device, as the least it may ask for from now on.
void remember(const QString &mac, const proto::KdfParams &kdf);

}   // namespace KdfMemory
