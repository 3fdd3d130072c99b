/*
 * Owning descriptors, reads that finish partial pread results, and an errno message formatter.
 */
#include "app/PosixFile.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <unistd.h>

FileDescriptor::~FileDescriptor()
{
    if (fd >= 0)
        ::close(fd);
}

bool FileDescriptor::close()
{
    const int closing = fd;
    // Cleared before closing, so the destructor never closes this number again, even when this
    // close fails.
    fd = -1;
    return closing < 0 || ::close(closing) == 0;
}

bool readFully(int fd, uint64_t offset, uint8_t *target, size_t length)
{
    while (length > 0) {
        // pread leaves the file position untouched; a return of 0 is end of file and ends the read
        // as a failure.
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

QString systemErrorText(const QByteArray &path)
{
    return QStringLiteral("%1: %2").arg(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(errno)));
}
