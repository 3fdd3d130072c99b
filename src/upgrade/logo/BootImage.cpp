/*
 * Wraps a file in the boot loader's legacy image header. The input is read whole into a buffer
 * behind 64 reserved bytes. The header is then filled in around the data's CRC-32, and the buffer
 * is written out through AtomicFile in one go.
 */
#include "upgrade/logo/BootImage.h"

#include "base/AtomicFile.h"
#include "base/PosixFile.h"

#include <QFile>
#include <QtEndian>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>
#include <zlib.h>

namespace {

constexpr uint32_t kMagic = 0x27051956;
constexpr uint8_t kOsLinux = 5;
constexpr uint8_t kArchArm = 2;
constexpr uint8_t kTypeKernel = 2;
constexpr uint8_t kCompressionGzip = 1;   // what the devices expect, although the data is not gzip

uint32_t crc32Of(const uint8_t *bytes, size_t length)
{
    // A fresh CRC-32 of the whole buffer, started from zlib's initial value.
    return uint32_t(::crc32(::crc32(0, nullptr, 0), bytes, uInt(length)));
}

void fillHeader(uint8_t *header, uint32_t time, uint32_t dataSize, uint32_t load, uint32_t entry, uint32_t dataCrc)
{
    // Zeroing first leaves the header CRC field, the unused bytes and the rest of the name field
    // at 0.
    std::memset(header, 0, kBootImageHeaderSize);
    qToBigEndian(kMagic, header);
    qToBigEndian(time, header + 8);
    qToBigEndian(dataSize, header + 12);
    qToBigEndian(load, header + 16);
    qToBigEndian(entry, header + 20);
    qToBigEndian(dataCrc, header + 24);
    header[28] = kOsLinux;
    header[29] = kArchArm;
    header[30] = kTypeKernel;
    header[31] = kCompressionGzip;
    std::memcpy(header + 32, "Linux", 5);
    // This must come last, since the CRC covers every other field as it stands.
    qToBigEndian(crc32Of(header, kBootImageHeaderSize), header + 4);   // over the header with this field 0
}

}   // namespace

int wrapBootImage(const QString &inputPath, const QString &outputPath, uint32_t loadAddress, uint32_t entryPoint,
                  QString *error)
{
    const QByteArray inName = QFile::encodeName(inputPath);
    auto failed = [&](const QString &why) {
        if (error)
            *error = why;
        return -1;
    };
    // Checked before anything is opened, so the output never replaces the input it is read from.
    if (isSameFile(inputPath, outputPath))
        return failed(QStringLiteral("%1: the output is the input file").arg(outputPath));

    FileDescriptor in(::open(inName.constData(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    // fstat on the open descriptor checks the very file that is then read, not whatever the path
    // may name later.
    if (!in.isOpen() || ::fstat(in.get(), &st) != 0)
        return failed(systemErrorText(inName));
    if (!S_ISREG(st.st_mode))
        return failed(QStringLiteral("%1: not a regular file").arg(inputPath));
    if (st.st_size > kBootImageMaxData)
        return failed(QStringLiteral("%1: longer than the %2 bytes an image can hold").arg(inputPath).arg(kBootImageMaxData));

    const size_t length = size_t(st.st_size);
    std::vector<uint8_t> image(kBootImageHeaderSize + length);
    uint8_t *data = image.data() + kBootImageHeaderSize;
    if (!readFully(in.get(), 0, data, length))
        return failed(QStringLiteral("%1: cannot be read whole").arg(inputPath));
    // The time field takes the input's modification time cut to 32 bits; e.g. a 1000-byte input
    // gives a 1064-byte image whose size field is 1000.
    fillHeader(image.data(), uint32_t(st.st_mtime), uint32_t(length), loadAddress, entryPoint, crc32Of(data, length));

    AtomicFile out(outputPath);
    if (!out.open() || !out.write(image.data(), image.size()) || !out.commit())
        return failed(out.errorText());
    return 0;
}
