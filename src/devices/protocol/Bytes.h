/*
 * Encodes and decodes little-endian integers and fixed-width NUL-padded text fields in a binary
 * payload. The put and get functions work on raw pointers, and the caller must supply enough
 * bytes. ByteWriter appends to a QByteArray owned by the caller. ByteReader walks a buffer owned
 * by the caller through take, which checks every read.
 */
#pragma once
// Little-endian integers and fixed-width text inside byte buffers, always bounds-checked.
#include <QByteArray>

#include <cstdint>
#include <cstring>

namespace proto {

inline void putU16(uint8_t *p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void putU32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
inline void putI32(uint8_t *p, int32_t v) { putU32(p, uint32_t(v)); }
inline void putU64(uint8_t *p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// The low byte comes first: bytes 0x34 0x12 read as 0x1234.
inline uint16_t getU16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t getU32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline int32_t getI32(const uint8_t *p) { return int32_t(getU32(p)); }
inline uint64_t getU64(const uint8_t *p)
{
    uint64_t v = 0;
    // Walks from the highest byte down, so each shift makes room for the next lower byte.
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// Appends little-endian values to a payload.
class ByteWriter {
public:
    // Keeps only a reference, so out must outlive the writer.
    explicit ByteWriter(QByteArray &out) : m_out(out) {}
    ByteWriter &i32(int32_t v) { return u32(uint32_t(v)); }
    ByteWriter &u32(uint32_t v)
    {
        uint8_t b[4];
        putU32(b, v);
        return bytes(b, 4);
    }
    ByteWriter &i64(int64_t v)
    {
        uint8_t b[8];
        putU64(b, uint64_t(v));
        return bytes(b, 8);
    }
    ByteWriter &bytes(const void *data, size_t size)
    {
        m_out.append(static_cast<const char *>(data), qsizetype(size));
        return *this;
    }
    ByteWriter &bytes(const QByteArray &data) { return bytes(data.constData(), size_t(data.size())); }
    // Exactly width bytes: the text cut to width - 1 bytes, then NULs.
    ByteWriter &text(const char *text, size_t width)
    {
        QByteArray field(qsizetype(width), '\0');
        // The copy stops at width - 1 bytes so the last byte stays NUL: "ABCDEFGHIJ" in width 8
        // becomes "ABCDEFG" and one NUL. A null text writes only NULs, and width 0 writes nothing.
        if (width > 0 && text)
            memcpy(field.data(), text, strnlen(text, width - 1));
        return bytes(field);
    }

private:
    QByteArray &m_out;
};

// Reads little-endian values from a received payload. A read past the end fails, leaves the
// output untouched and makes ok() false for good.
class ByteReader {
public:
    // The data is not copied; it must stay alive and unchanged while the reader is used.
    ByteReader(const void *data, size_t size)
        : m_data(static_cast<const uint8_t *>(data)), m_size(size) {}
    explicit ByteReader(const QByteArray &data)
        : ByteReader(data.constData(), size_t(data.size())) {}

    bool i32(int32_t *v)
    {
        const uint8_t *p = take(4);
        if (p)
            *v = getI32(p);
        return p != nullptr;
    }
    bool u32(uint32_t *v)
    {
        const uint8_t *p = take(4);
        if (p)
            *v = getU32(p);
        return p != nullptr;
    }
    bool i64(int64_t *v)
    {
        const uint8_t *p = take(8);
        if (p)
            *v = int64_t(getU64(p));
        return p != nullptr;
    }
    bool bytes(void *out, size_t size)
    {
        const uint8_t *p = take(size);
        if (p && size)
            memcpy(out, p, size);
        return p != nullptr;
    }
    // A fixed-width text field into out[width]; the copy is always terminated.
    bool text(char *out, size_t width)
    {
        const uint8_t *p = take(width);
        if (!p || width == 0)
            return p != nullptr;
        // A field with no NUL in its first width - 1 bytes loses its last byte. "cam" followed by
        // NULs in width 8 gives "cam" and five NULs in out.
        const size_t n = strnlen(reinterpret_cast<const char *>(p), width - 1);
        memcpy(out, p, n);
        memset(out + n, 0, width - n);
        return true;
    }
    const uint8_t *take(size_t size)
    {
        // Written as size > m_size - m_pos because m_pos never exceeds m_size, so the subtraction
        // cannot wrap, while m_pos + size could overflow.
        if (!m_ok || size > m_size - m_pos) {
            m_ok = false;
            return nullptr;
        }
        const uint8_t *p = m_data + m_pos;
        m_pos += size;
        return p;
    }
    size_t remaining() const { return m_ok ? m_size - m_pos : 0; }
    bool ok() const { return m_ok; }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

}   // namespace proto
