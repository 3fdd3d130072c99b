#pragma once
// Small wrappers over POSIX file calls: an owning descriptor, whole reads. Files are written
// through AtomicFile (app/AtomicFile.h).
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

// "path: reason" for the current errno.
QString systemErrorText(const QByteArray &path);
