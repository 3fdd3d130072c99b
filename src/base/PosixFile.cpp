/*
 * Thin POSIX helpers: FileDescriptor owns one descriptor, the read and write loops retry
 * interrupted and short transfers, and readSmallFile checks a file through its open descriptor
 * before reading it.
 */
#include "base/PosixFile.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileDescriptor::~FileDescriptor()
{
    if (fd >= 0)
        ::close(fd);
}

bool FileDescriptor::close()
{
    const int closing = fd;
    // fd is cleared before closing, so the destructor never closes it a second time, even when
    // close fails.
    fd = -1;
    return closing < 0 || ::close(closing) == 0;
}

bool readFully(int fd, uint64_t offset, uint8_t *target, size_t length)
{
    while (length > 0) {
        // pread leaves the descriptor's file offset alone; a return of 0 before length is done is
        // an early end of file.
        const ssize_t n = ::pread(fd, target, length, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        target += n;
        offset += uint64_t(n);
        length -= size_t(n);
    }
    return true;
}

int takeStandardOutput()
{
    // Flushing first sends stdio's buffered output to the real standard output before descriptor 1
    // is repointed.
    std::fflush(stdout);
    // The copy is numbered 3 or higher, so it never takes the place of standard input, output or
    // error.
    const int taken = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (taken < 0)
        return -1;
    if (::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        ::close(taken);
        return -1;
    }
    return taken;
}

bool writeFully(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= size_t(n);
    }
    return true;
}

QString systemErrorText(const QByteArray &path)
{
    // Must be called before anything else changes errno.
    return QStringLiteral("%1: %2").arg(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(errno)));
}

bool readSmallFile(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *problem)
{
    auto refuse = [problem](const QString &why) {
        if (problem)
            *problem = why;
        return false;
    };
    auto systemReason = [] { return QString::fromLocal8Bit(std::strerror(errno)); };
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return refuse(QStringLiteral("does not exist"));
    // O_NONBLOCK keeps open from waiting on a FIFO with no writer; the checks below use fstat on
    // this descriptor, so they apply to the file that is read.
    FileDescriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.isOpen()) {
        return refuse(errno == ENOENT ? QStringLiteral("does not exist")
                                      : QStringLiteral("cannot be read: %1").arg(systemReason()));
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return refuse(QStringLiteral("cannot be read: %1").arg(systemReason()));
    if (!S_ISREG(status.st_mode))
        return refuse(QStringLiteral("is not a regular file"));
    if (status.st_size > maxBytes)
        return refuse(QStringLiteral("is larger than %1 bytes").arg(maxBytes));
    if (!bytes)
        return true;
    // One byte more than allowed shows a file that grew since fstat.
    QByteArray content(qsizetype(status.st_size) + 1, Qt::Uninitialized);
    qsizetype total = 0;
    while (total < content.size()) {
        const ssize_t n = ::read(file.get(), content.data() + total, size_t(content.size() - total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return refuse(QStringLiteral("cannot be read: %1").arg(systemReason()));
        if (n == 0)
            break;
        total += n;
    }
    // E.g. with st_size 100 at most 101 bytes are read; any total above maxBytes is refused.
    if (total > maxBytes)
        return refuse(QStringLiteral("is larger than %1 bytes").arg(maxBytes));
    content.truncate(total);
    *bytes = content;
    return true;
}
