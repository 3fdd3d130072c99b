/*
 * Keeps, per canonical MAC, the highest password-derivation cost seen, in a lazily built
 * process-wide map behind one mutex. atLeastKnown compares a new challenge against that floor, and
 * remember raises it.
 */
#include "devices/sdk/KdfMemory.h"

#include "base/MacAddress.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace KdfMemory {

namespace {

constexpr size_t kMaxDevices = 4096;

struct Memory {
    std::mutex mutex;
    std::map<QString, proto::KdfParams> byMac;   // canonical MAC -> its highest cost
};

Memory &memory()
{
    static Memory m;
    return m;
}

}   // namespace

bool atLeastKnown(const QString &mac, const proto::KdfParams &kdf)
{
    Memory &m = memory();
    std::lock_guard<std::mutex> lock(m.mutex);
    // An unknown MAC passes, and so does one that has no canonical key.
    const auto it = m.byMac.find(macKey(mac));
    return it == m.byMac.end() || kdf.atLeast(it->second);
}

void remember(const QString &mac, const proto::KdfParams &kdf)
{
    const QString key = macKey(mac);
    if (key.isEmpty())
        return;
    Memory &m = memory();
    std::lock_guard<std::mutex> lock(m.mutex);
    auto it = m.byMac.find(key);
    if (it == m.byMac.end()) {
        // When the map is full, its first entry goes, which is the lexicographically smallest MAC
        // key rather than the oldest.
        if (m.byMac.size() >= kMaxDevices)
            m.byMac.erase(m.byMac.begin());
        m.byMac.emplace(key, kdf);
        return;
    }
    // Each field rises on its own: {ops 3, 64 MiB} then {ops 4, 32 MiB} leaves {ops 4, 64 MiB}, a
    // floor neither challenge set alone.
    it->second.opsLimit = std::max(it->second.opsLimit, kdf.opsLimit);
    it->second.memoryKiB = std::max(it->second.memoryKiB, kdf.memoryKiB);
}

}   // namespace KdfMemory
