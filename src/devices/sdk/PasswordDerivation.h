#pragma once
// The client's keys of a password for a device's salt and cost (proto::derivePasswordKeys), as
// the SDK uses them: derived once per password, salt and cost for the life of the process
// (remembered in memory only, at most 4096, keyed by a hash of the three), and derived side by
// side on the threads that ask, as many at a time as the machine has cores. Each derivation
// holds its cost's memory while it runs (19 MiB at the protocol's floor), so a thread waits for
// its turn while those running hold kMemoryBudgetKiB; one alone always runs.
//
// Any thread may call; a thread asking for keys another is deriving waits for those.
#include "devices/protocol/Proof.h"

namespace PasswordDerivation {

constexpr uint32_t kMemoryBudgetKiB = 256 * 1024;

// The keys; invalid when the cost is not acceptable or the derivation failed.
proto::PasswordKeys keysFor(const QByteArray &password, const proto::KdfParams &params);

// How many derivations may run at once (the machine's cores, 1 to 8).
int parallelism();

}   // namespace PasswordDerivation
