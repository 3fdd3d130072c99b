#pragma once
// Device keys pinned by MAC, as SSH pins host keys: the first session with a device records its
// key's fingerprint in the known-devices file; a later session whose key differs is refused
// until the user accepts the new key (trust()). The file is one line per device,
// "MAC SHA256:<base64>", in the user's configuration folder; the setting KnownDevicesFile
// (QUILLMARK_KNOWNDEVICESFILE) points it elsewhere.
#include <QString>

namespace KnownDevices {

enum class Verdict {
    Known,       // the pinned key
    FirstSeen,   // no key was pinned for this MAC; this one is now
    Changed,     // another key is pinned: refuse the session
};

QString filePath();

// Compares a device's key fingerprint with the pinned one and pins it on first contact.
// *pinned receives the fingerprint on file (for messages). A first contact that cannot be
// written is still let through this once, with a warning on standard error.
Verdict check(const QString &mac, const QString &fingerprint, QString *pinned = nullptr);

// Pins fingerprint for mac, replacing what was pinned. False with *error when the file cannot
// be written.
bool trust(const QString &mac, const QString &fingerprint, QString *error);

// The fingerprint pinned for mac, empty when none.
QString pinnedFingerprint(const QString &mac);

} // namespace KnownDevices
