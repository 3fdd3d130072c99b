#pragma once
// Device keys pinned by MAC, as SSH pins host keys: the first session with a device records its
// key's fingerprint in the known-devices file; a later session whose key differs is refused
// until the user accepts the new key (trust()). The file is one line per device,
// "MAC SHA256:<base64> [ADDRESS]", in the user's configuration folder; the address is where the
// device was last logged in to (lines without one, from older files, stay valid; it is filled
// in at the next log-in). The setting KnownDevicesFile (QUILLMARK_KNOWNDEVICESFILE) points the
// file elsewhere.
//
// MACs are compared in their canonical form (base/MacAddress.h): another spelling of a pinned MAC
// is that device. A file that exists but cannot be read (too large, not a regular file, no
// permission) pins nothing and trusts nothing: check() answers Unreadable until it can be read,
// and nothing is written over it.
#include <QString>

namespace KnownDevices {

enum class Verdict {
    Known,        // the pinned key
    FirstSeen,    // no key was pinned for this MAC; this one is now
    Changed,      // another key is pinned: refuse the session
    Unreadable,   // the file cannot be read (problem() says why): refuse the session
};

QString filePath();

// Empty when the file can be read or does not exist; else the file and why it cannot be read.
QString problem();

// Compares a device's key fingerprint with the pinned one and pins it on first contact.
// *pinned receives the fingerprint on file (for messages). A first contact that cannot be
// written is still let through this once, with a warning on standard error. address ("a.b.c.d",
// may be empty) is where the device was reached: pinned with the key, and recorded anew when a
// device with the pinned key is reached elsewhere (no other device is then recorded there).
// A mac that is no MAC address is never pinned: Changed.
Verdict check(const QString &mac, const QString &fingerprint, QString *pinned = nullptr,
              const QString &address = QString());

// Pins fingerprint (and the address it was reached at) for mac, replacing what was pinned.
// False with *error when the file cannot be read or written, or mac is no MAC address.
bool trust(const QString &mac, const QString &fingerprint, QString *error,
           const QString &address = QString());

// The fingerprint pinned for mac, empty when none.
QString pinnedFingerprint(const QString &mac);

// The address the device with this MAC was last logged in to, empty when none is recorded.
QString pinnedAddress(const QString &mac);

// The MAC (canonical) of the device last logged in to at address ("a.b.c.d"), empty when none is
// recorded: a session opened by address expects that device.
QString macPinnedAt(const QString &address);

}   // namespace KnownDevices
