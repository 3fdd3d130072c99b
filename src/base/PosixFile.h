#pragma once
// Small wrappers over POSIX file calls: an owning descriptor, whole reads. Files are written
// through AtomicFile (base/AtomicFile.h).
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return fd; }
    bool isOpen() const { return fd >= 0; }
    bool close();   // false when closing reports an error (data may not have been written)

private:
    int fd;
};

// Reads exactly length bytes at offset; false on an error or an early end of file.
bool readFully(int fd, uint64_t offset, uint8_t *target, size_t length);

// Takes standard output for the caller: returns a new descriptor for what standard output was
// and points descriptor 1 at standard error, so that anything else written to standard output
// (library code printing progress lines) lands there. -1, with nothing changed, when a
// descriptor cannot be made.
int takeStandardOutput();

// Writes all of bytes to fd (again after a signal or a short write); false on an error.
bool writeFully(int fd, const QByteArray &bytes);

// "path: reason" for the current errno.
QString systemErrorText(const QByteArray &path);

// Reads a small file the program depends on (configuration, style sheet) whole: only a regular
// file of at most maxBytes, opened so that a FIFO or device named by mistake never blocks.
// False with *problem ("does not exist", "is not a regular file", "is larger than N bytes",
// "cannot be read: reason") otherwise. bytes may be null to check the file without reading it.
bool readSmallFile(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *problem);
