#pragma once
// Device keys pinned by MAC, as SSH pins host keys: the first session with a device records its
// key's fingerprint in the known-devices file; a later session whose key differs is refused
// until the user accepts the new key (trust()). The file is one line per device,
// "MAC SHA256:<base64> [ADDRESS]", in the user's configuration folder; the address is where the
// device was last logged in to (lines without one, from older files, stay valid; it is filled
// in at the next log-in). The setting KnownDevicesFile (QUILLMARK_KNOWNDEVICESFILE) points the
// file elsewhere.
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
// written is still let through this once, with a warning on standard error. address ("a.b.c.d",
// may be empty) is where the device was reached: pinned with the key, and recorded anew when a
// device with the pinned key is reached elsewhere.
Verdict check(const QString &mac, const QString &fingerprint, QString *pinned = nullptr,
              const QString &address = QString());

// Pins fingerprint (and the address it was reached at) for mac, replacing what was pinned.
// False with *error when the file cannot be written.
bool trust(const QString &mac, const QString &fingerprint, QString *error,
           const QString &address = QString());

// The fingerprint pinned for mac, empty when none.
QString pinnedFingerprint(const QString &mac);

// The address the device with this MAC was last logged in to, empty when none is recorded.
QString pinnedAddress(const QString &mac);

// The MAC of a device last logged in to at address ("a.b.c.d"), empty when none is recorded:
// lets a client that knows only an address check the key before it sends credentials.
QString macPinnedAt(const QString &address);

} // namespace KnownDevices
