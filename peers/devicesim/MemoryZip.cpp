/*
 * Lets minizip read a zip archive from a QByteArray. The callbacks treat the opaque pointer as a
 * Stream, a cursor into the bytes, so unzip reads and seeks it like a file. read locates an entry
 * by exact name and checks its declared size. It then inflates the entry in 64 KiB chunks, holds
 * at most maxSize bytes, and checks the size and CRC at the end.
 */
#include "MemoryZip.h"

#include <minizip/unzip.h>

namespace {

voidpf ZCALLBACK memOpen(voidpf opaque, const void *, int mode)
{
    // Only read mode is accepted; the Stream passed as opaque becomes the stream that every other
    // callback receives.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    return opaque;
}

uLong ZCALLBACK memRead(voidpf, voidpf stream, void *buf, uLong size)
{
    auto *s = static_cast<MemoryZip::Stream *>(stream);
    const uint64_t total = uint64_t(s->data->size());
    // At or past the end nothing is copied and 0 is returned, which minizip takes as the end of
    // the data.
    const uint64_t n = s->pos >= total ? 0 : std::min<uint64_t>(size, total - s->pos);
    memcpy(buf, s->data->constData() + s->pos, size_t(n));
    s->pos += n;
    return uLong(n);
}

// Writes are refused: the archive is only ever read.
uLong ZCALLBACK memWrite(voidpf, voidpf, const void *, uLong) { return 0; }

ZPOS64_T ZCALLBACK memTell(voidpf, voidpf stream)
{
    return static_cast<MemoryZip::Stream *>(stream)->pos;
}

long ZCALLBACK memSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *s = static_cast<MemoryZip::Stream *>(stream);
    const uint64_t total = uint64_t(s->data->size());
    uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = s->pos;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = total;
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    // Checked without overflow: with 100 bytes, base 90 and offset 20, 90 > 80 refuses the seek;
    // seeking exactly to the end is allowed.
    if (offset > total || base > total - offset)
        return -1;
    s->pos = base + offset;
    return 0;
}

int ZCALLBACK memClose(voidpf, voidpf) { return 0; }
int ZCALLBACK memError(voidpf, voidpf) { return 0; }

}   // namespace

MemoryZip::MemoryZip(const QByteArray &data) : m_stream{&data, 0}
{
    zlib_filefunc64_def funcs{};
    funcs.zopen64_file = memOpen;
    funcs.zread_file = memRead;
    funcs.zwrite_file = memWrite;
    funcs.ztell64_file = memTell;
    funcs.zseek64_file = memSeek;
    funcs.zclose_file = memClose;
    funcs.zerror_file = memError;
    funcs.opaque = &m_stream;
    // The name only reaches memOpen, which ignores it; on failure m_zip stays null and read
    // reports Missing.
    m_zip = unzOpen2_64("memory", &funcs);
}

MemoryZip::~MemoryZip()
{
    if (m_zip)
        unzClose(m_zip);
}

MemoryZip::Read MemoryZip::read(const std::string &name, int64_t maxSize, QByteArray *out)
{
    // The 1 asks minizip for a case-sensitive name comparison.
    if (!m_zip || unzLocateFile(m_zip, name.c_str(), 1) != UNZ_OK)
        return Read::Missing;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return Read::Corrupt;
    if (info.uncompressed_size > uint64_t(maxSize))
        return Read::TooBig;
    if (unzOpenCurrentFile(m_zip) != UNZ_OK)
        return Read::Corrupt;
    // out is cleared only now, so failures before this point leave it as it was.
    out->clear();
    char chunk[65536];
    Read result = Read::Ok;
    for (;;) {
        const int n = unzReadCurrentFile(m_zip, chunk, sizeof chunk);
        if (n < 0) {
            result = Read::Corrupt;
            break;
        }
        if (n == 0)
            break;
        // The directory's size may lie: never hold more than maxSize.
        if (out->size() + n > maxSize) {
            result = Read::TooBig;
            break;
        }
        out->append(chunk, n);
    }
    // Reached on every path after a successful open, so the entry is always released.
    const int closed = unzCloseCurrentFile(m_zip);   // UNZ_CRCERROR when the CRC is wrong
    // An entry that inflates to fewer bytes than its declared size is Corrupt too: with maxSize
    // 1000 and 500 declared, 600 bytes give Corrupt and 1500 give TooBig.
    if (result == Read::Ok && (closed != UNZ_OK || uint64_t(out->size()) != info.uncompressed_size))
        result = Read::Corrupt;
    return result;
}
