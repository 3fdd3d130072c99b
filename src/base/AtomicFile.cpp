/*
 * Writes a file by creating a hidden temporary file beside the target, appending to it or patching
 * it through loops that finish short writes, then at commit giving it the target's permission
 * bits, syncing it, checking the close and renaming it over the target. AtomicFile keeps only the
 * first failure; once it has failed, later writes and commit refuse, and discard or the destructor
 * unlink the temporary file. Two helpers compare files by device and inode and decide whether a
 * path, existing or not, resolves inside a folder.
 */
#include "base/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Hands data to put(bytes, length, offsetInData) until all of it is written, again after EINTR;
// a write that takes nothing means a full disk. 0, or the errno of the failure.
template <typename Put>
int writeFully(const char *data, size_t length, Put put)
{
    // done is also passed to put, so writeAt can compute each chunk's absolute offset.
    size_t done = 0;
    while (done < length) {
        const ssize_t n = put(data + done, length - done, done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        // Without this, a put that keeps returning 0 would loop forever.
        if (n == 0)
            return ENOSPC;
        done += size_t(n);
    }
    return 0;
}

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The process's file-creation mask, read without changing it (umask() would, for every thread).
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        while (!status.atEnd()) {
            const QByteArray line = status.readLine();
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The value after "Umask:" is octal: "Umask:\t0027" yields 027.
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask & 0777);
            }
        }
    }
    return 022;
}

// A link is written through: the file it points at is the one replaced.
QString resolvedTarget(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        // canonicalFilePath is empty for a link to nothing; then the link's own path is the target
        // and the rename replaces the link itself.
        const QString resolved = info.canonicalFilePath();
        if (!resolved.isEmpty())
            return resolved;
    }
    return path;
}

bool syncFolder(const QString &folder)
{
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return false;
    // EINVAL means the folder's file system does not support syncing, which is not counted as a
    // failure.
    const bool synced = ::fsync(dirFd) == 0 || errno == EINVAL;
    ::close(dirFd);
    return synced;
}

}   // namespace

AtomicFile::AtomicFile(const QString &targetPath) : target(resolvedTarget(targetPath)) {}

AtomicFile::~AtomicFile()
{
    if (!committed)
        discard();
}

bool AtomicFile::failBecause(const QString &why)
{
    // Only the first reason is kept, so later failures that follow from it (such as "discarded")
    // do not hide it.
    if (!failed) {
        error = QStringLiteral("%1: %2").arg(target, why);
        reason = why;
    }
    failed = true;
    return false;
}

bool AtomicFile::failWithErrno()
{
    return failBecause(errnoText(errno));
}

void AtomicFile::fail(const QString &why)
{
    if (!failed) {
        error = why;
        reason = why;
    }
    failed = true;
}

bool AtomicFile::open()
{
    // A second open() creates no second temporary file; it only reports whether the object is
    // still usable.
    if (fd >= 0 || committed)
        return !failed;
    const QFileInfo info(target);
    if (info.isDir()) {
        errno = EISDIR;
        return failWithErrno();
    }
    const QString folder = info.absolutePath();
    // Same folder as the target so the rename never crosses file systems; the leading dot hides
    // the file, and mkostemp fills in the six X characters, leaving the real name in pattern.
    QByteArray pattern = QFile::encodeName(folder + QLatin1String("/.") + info.fileName() + QLatin1String(".XXXXXX"));
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return failWithErrno();
    temporaryPath = QFile::decodeName(pattern);
    return true;
}

bool AtomicFile::write(const void *data, size_t length)
{
    if (failed || fd < 0)
        return failBecause(QStringLiteral("not open"));
    if (const int error = writeFully(static_cast<const char *>(data), length,
                                     [this](const char *bytes, size_t n, size_t) { return ::write(fd, bytes, n); })) {
        errno = error;
        return failWithErrno();
    }
    appended += uint64_t(length);
    // With writebackStep at 1 MiB and 300 KiB writes, the fourth write brings appended to 1200 KiB
    // and starts writeback of bytes 0 to 1200 KiB.
    if (appended - writebackFrom >= writebackStep)
        startWriteback();
    return true;
}

// Asks the kernel to start writing the pages appended since the last request, without waiting for
// them; errors surface at commit()'s fsync, which also catches pages written since.
void AtomicFile::startWriteback()
{
#ifdef __linux__
    ::sync_file_range(fd, off_t(writebackFrom), off_t(appended - writebackFrom), SYNC_FILE_RANGE_WRITE);
#endif
    writebackFrom = appended;
}

bool AtomicFile::writeAt(uint64_t offset, const void *data, size_t length)
{
    if (failed || fd < 0)
        return failBecause(QStringLiteral("not open"));
    // Unlike write(), neither appended nor the writeback position moves.
    if (const int error = writeFully(static_cast<const char *>(data), length, [&](const char *bytes, size_t n, size_t done) {
            return ::pwrite(fd, bytes, n, off_t(offset + done));
        })) {
        errno = error;
        return failWithErrno();
    }
    return true;
}

bool AtomicFile::commit()
{
    if (committed)
        return true;
    if (fd < 0)
        failBecause(QStringLiteral("not open"));
    if (failed) {
        discard();
        return false;
    }
    struct stat existing {};
    const QByteArray targetName = QFile::encodeName(target);
    // mkostemp creates the file with mode 0600, so the mode is set explicitly: an existing
    // target's bits are kept, and a new file gets 0666 minus the umask, e.g. 0644 under umask 022.
    const mode_t mode = ::stat(targetName.constData(), &existing) == 0 ? (existing.st_mode & 07777)
                                                                       : (0666 & ~currentUmask());
    bool ok = ::fchmod(fd, mode) == 0 || failWithErrno();
    ok = ok && (::fsync(fd) == 0 || failWithErrno());
    const int closing = fd;
    // Cleared before close so discard() does not close the number again; a failed close can mean
    // data never reached the file.
    fd = -1;
    if (::close(closing) != 0 && ok)
        ok = failWithErrno();
    if (ok && ::rename(QFile::encodeName(temporaryPath).constData(), targetName.constData()) != 0)
        ok = failWithErrno();
    if (!ok) {
        discard();
        return false;
    }
    committed = true;
    // Cleared so nothing later unlinks this path, which now names the target.
    temporaryPath.clear();
    // The data is in place; a folder that cannot be synced only weakens durability after a crash.
    syncFolder(QFileInfo(target).absolutePath());
    return true;
}

void AtomicFile::discard()
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    if (!temporaryPath.isEmpty()) {
        ::unlink(QFile::encodeName(temporaryPath).constData());
        temporaryPath.clear();
    }
    // Marks an uncommitted object failed, so a commit() after discard() refuses instead of
    // renaming a file that is gone.
    if (!committed)
        failBecause(QStringLiteral("discarded"));
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    AtomicFile out(path);
    if (out.open() && out.write(bytes) && out.commit())
        return true;
    if (error)
        *error = out.errorText();
    return false;
}

bool isSameFile(const QString &first, const QString &second)
{
    struct stat a {
    }, b{};
    if (::stat(QFile::encodeName(first).constData(), &a) != 0
        || ::stat(QFile::encodeName(second).constData(), &b) != 0)
        return false;
    // Hard links and different spellings of one path compare equal; a path that cannot be stat'ed
    // compares unequal.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool isInsideFolder(const QString &path, const QString &folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return false;
    // Walk up to the deepest part of path that exists, then resolve it.
    QFileInfo probe(QFileInfo(path).absoluteFilePath());
    QString rest;
    while (!probe.exists()) {   // exists() follows links: a link to nothing counts as missing
        const QString parent = probe.absolutePath();
        // At the file-system root the parent equals the path itself; nothing on the way exists, so
        // the path cannot be inside.
        if (parent == probe.absoluteFilePath())
            return false;
        // Example: with /a/b existing, path /a/b/new/x.txt leaves probe at /a/b and rest
        // "new/x.txt".
        rest = probe.fileName() + (rest.isEmpty() ? QString() : QLatin1Char('/') + rest);
        probe = QFileInfo(parent);
    }
    QString resolved = probe.canonicalFilePath();
    if (resolved.isEmpty())
        return false;
    if (!rest.isEmpty())
        resolved = QDir::cleanPath(resolved + QLatin1Char('/') + rest);
    // A separator is appended before the prefix test, so "/data2" is not inside "/data"; a root of
    // "/" already ends in one.
    return resolved == root || resolved.startsWith(root == QLatin1String("/") ? root : root + QLatin1Char('/'));
}
