#pragma once
// Reads entries of a zip archive held in memory (minizip's unzip API over memory callbacks).
#include <QByteArray>

#include <string>

class MemoryZip {
public:
    enum class Read { Ok,
                      Missing,
                      TooBig,
                      Corrupt };

    // Keeps a reference to data: it must outlive this object.
    explicit MemoryZip(const QByteArray &data);
    ~MemoryZip();
    MemoryZip(const MemoryZip &) = delete;
    MemoryZip &operator=(const MemoryZip &) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    // The entry named exactly name, if its size is at most maxSize; Corrupt when it cannot be
    // inflated or its CRC is wrong.
    Read read(const std::string &name, int64_t maxSize, QByteArray *out);

    struct Stream {
        const QByteArray *data;
        uint64_t pos;
    };

private:
    Stream m_stream;
    void *m_zip = nullptr;
};
