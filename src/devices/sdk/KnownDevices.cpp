/*
 * Keeps the pinned device keys of one file in a process-wide store, guarded by its mutex. The
 * store reloads the keys whenever the file's path, size or modification time differs from what it
 * last read. Every public call takes the lock, refreshes, then answers from or changes the
 * in-memory pins. Changes are written back whole by save(), which replaces the file atomically and
 * refuses to when the file could not be read. recordAddress() keeps each address on at most one
 * MAC, which macPinnedAt() relies on.
 */
#include "devices/sdk/KnownDevices.h"

#include "base/AtomicFile.h"
#include "base/Ipv4Address.h"
#include "base/MacAddress.h"
#include "base/PosixFile.h"
#include "devices/sdk/SdkSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtDebug>

#include <sys/stat.h>

#include <map>
#include <mutex>

namespace KnownDevices {

namespace {

// A file larger than this makes readSmallFile fail, so the store marks it unreadable and pins
// nothing.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

struct Store {
    std::mutex mutex;
    QString path;
    // Together with size, the file's state at the last read; refresh() reloads only when path,
    // size or this time stamp differs.
    struct timespec modified {};
    // -1 stands for "no file"; save() sets -2, a value stat never yields, to force the next
    // refresh to reload.
    qint64 size = -1;
    struct Pin {
        QString fingerprint;
        QString address;   // where the device was last logged in to; empty when not recorded
    };
    std::map<QString, Pin> pins;   // canonical MAC -> its pin
    QString unreadable;            // why the file could not be read: it is then never written over
};

Store &store()
{
    // A function-local static, so it is built once on first use, even when several threads call at
    // the same time.
    static Store s;
    return s;
}

// Reloads the pins when the file changed since they were read (another process trusted a key).
void refresh(Store &s, const QString &path)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    // A missing file leaves st zeroed, so size -1 and a zero time stamp are remembered for it.
    const bool exists = ::stat(native.constData(), &st) == 0;
    const qint64 size = exists ? qint64(st.st_size) : -1;
    if (path == s.path && size == s.size && st.st_mtim.tv_sec == s.modified.tv_sec
        && st.st_mtim.tv_nsec == s.modified.tv_nsec)
        return;
    s.path = path;
    s.size = size;
    s.modified = st.st_mtim;
    // Everything is dropped before reading, so pins removed from the file by another process
    // vanish here too.
    s.pins.clear();
    s.unreadable.clear();
    if (!exists)
        return;
    QByteArray content;
    QString problem;
    if (!readSmallFile(path, kMaxFileBytes, &content, &problem)) {
        qWarning().noquote() << QStringLiteral("%1: %2; no device key is known").arg(path, problem);
        s.unreadable = problem;
        return;
    }
    for (const QByteArray &raw : content.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // simplified() folds runs of blanks into single spaces, so "aa:bb  SHA256:x" still splits
        // into two fields; fields past the third are ignored.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        // A third field, the address, is optional: files written before it existed stay good.
        QString address;
        quint32 parsed = 0;
        // A third field that is not a valid IPv4 address is dropped; the pin itself stays.
        if (fields.size() >= 3 && parseIpv4(QString::fromLatin1(fields[2]), &parsed))
            address = ipv4Text(parsed);
        const QString mac = canonicalMac(QString::fromLatin1(fields[0]));
        // Lines whose MAC is not valid are skipped; two spellings of one MAC share a key, and the
        // later line wins.
        if (!mac.isEmpty())
            s.pins[mac] = {QString::fromLatin1(fields[1]), address};
    }
}

// Records that the device with mac was reached at address: no other device is recorded there.
void recordAddress(Store &s, const QString &mac, const QString &address)
{
    // An empty address changes nothing, so the MAC's recorded address stays as it was.
    if (address.isEmpty())
        return;
    for (auto &[other, pin] : s.pins)
        if (other != mac && pin.address == address)
            pin.address.clear();
    // operator[] creates the entry when the MAC has none, so callers set the fingerprint first.
    s.pins[mac].address = address;
}

bool save(Store &s, QString *error)
{
    // An unreadable file is never overwritten, because that would drop whatever pins it holds.
    if (!s.unreadable.isEmpty()) {
        *error = QStringLiteral("%1 could not be read (%2), so it is left as it is")
                     .arg(s.path, s.unreadable);
        return false;
    }
    QByteArray content = "# Device keys pinned by Quillmark: MAC, the key's fingerprint, then the "
                         "address the device was last logged in to.\n";
    // std::map keeps the lines sorted by canonical MAC.
    for (const auto &[mac, pin] : s.pins) {
        content += mac.toLatin1() + ' ' + pin.fingerprint.toLatin1();
        if (!pin.address.isEmpty())
            content += ' ' + pin.address.toLatin1();
        content += '\n';
    }
    // Creates the parent folder of a configured or default path that does not exist yet.
    QDir().mkpath(QFileInfo(s.path).absolutePath());
    if (!writeFileAtomically(s.path, content, error))
        return false;
    s.size = -2;   // read back on next use, so the file's own time stamp is taken
    return true;
}

// The file's pin for mac, as it is now; empty when it has none.
Store::Pin pinOf(const QString &mac)
{
    Store &s = store();
    const QString path = filePath();
    // filePath() is read before the lock; the setting may change between calls, and refresh() then
    // switches files.
    std::lock_guard<std::mutex> lock(s.mutex);
    refresh(s, path);
    const auto it = s.pins.find(canonicalMac(mac));
    return it == s.pins.end() ? Store::Pin{} : it->second;
}

}   // namespace

QString filePath()
{
    // The setting wins over the default location whenever it holds anything besides blanks.
    const QString configured = deviceSetting(QStringLiteral("KnownDevicesFile")).trimmed();
    if (!configured.isEmpty())
        return configured;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
         + QStringLiteral("/quillmark/known-devices");
}

QString problem()
{
    Store &s = store();
    const QString path = filePath();
    std::lock_guard<std::mutex> lock(s.mutex);
    refresh(s, path);
    // The message is the path followed by the reason.
    return s.unreadable.isEmpty() ? QString() : QStringLiteral("%1 %2").arg(path, s.unreadable);
}

Verdict check(const QString &mac, const QString &fingerprint, QString *pinned,
              const QString &address)
{
    Store &s = store();
    const QString path = filePath();
    std::lock_guard<std::mutex> lock(s.mutex);
    refresh(s, path);
    if (!s.unreadable.isEmpty())
        return Verdict::Unreadable;
    const QString key = canonicalMac(mac);
    // An invalid MAC is answered Changed, so the session is refused rather than pinned.
    if (key.isEmpty())
        return Verdict::Changed;
    const auto it = s.pins.find(key);
    QString error;
    if (it != s.pins.end()) {
        if (pinned)
            *pinned = it->second.fingerprint;
        if (it->second.fingerprint != fingerprint)
            return Verdict::Changed;
        // The device moved (or the file predates addresses): remember where it is now.
        if (!address.isEmpty() && it->second.address != address) {
            recordAddress(s, key, address);
            // A failed save still answers Known; the new address stays in memory until the file
            // changes.
            if (!save(s, &error))
                qWarning().noquote() << QStringLiteral("cannot record the address of device %1: %2").arg(key, error);
        }
        return Verdict::Known;
    }
    s.pins[key].fingerprint = fingerprint;
    recordAddress(s, key, address);
    if (pinned)
        *pinned = fingerprint;
    // The new pin stays in the in-memory map even when saving fails, so later checks in this
    // process see it until the file changes on disk.
    if (!save(s, &error))
        qWarning().noquote() << QStringLiteral("cannot pin the key of device %1: %2").arg(key, error);
    return Verdict::FirstSeen;
}

bool trust(const QString &mac, const QString &fingerprint, QString *error, const QString &address)
{
    Store &s = store();
    const QString path = filePath();
    std::lock_guard<std::mutex> lock(s.mutex);
    refresh(s, path);
    const QString key = canonicalMac(mac);
    if (key.isEmpty()) {
        *error = QStringLiteral("'%1' is not a MAC address; nothing was pinned").arg(mac);
        return false;
    }
    // The old address is dropped with the old key; recordAddress() then sets the new one, if one
    // was given.
    s.pins[key] = {fingerprint, QString()};
    recordAddress(s, key, address);
    return save(s, error);
}

QString pinnedFingerprint(const QString &mac)
{
    return pinOf(mac).fingerprint;
}

QString pinnedAddress(const QString &mac)
{
    return pinOf(mac).address;
}

QString macPinnedAt(const QString &address)
{
    Store &s = store();
    const QString path = filePath();
    std::lock_guard<std::mutex> lock(s.mutex);
    refresh(s, path);
    // An empty address never matches, even though unrecorded pins hold empty addresses.
    for (const auto &[mac, pin] : s.pins)
        if (!address.isEmpty() && pin.address == address)
            return mac;   // recordAddress() keeps it the only one
    return QString();
}

}   // namespace KnownDevices
