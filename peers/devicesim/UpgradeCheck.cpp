/*
 * Checks an upgrade program the way a device does before burning it, all in memory.
 * checkUpgradeFile opens the zip, parses its InstallDesc JSON, compares hardware, vendor and
 * compatible version with the UpgradeTarget, then reads every file the commands name. Boot images
 * get readBootImage; logo images must also fit the logo partition from logoPartition and carry a
 * compressed ROM file system that checkCramfs accepts. The first failed check returns its upgrade
 * code with a reason for the log. An accepted program also carries the Version and BuildTime its
 * InstallDesc gave.
 */
#include "UpgradeCheck.h"

#include "FleetConfig.h"
#include "MemoryZip.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <zlib.h>

namespace {

// The 64-byte header is read big-endian: magic at 0, header CRC at 4, time at 8, data size at 12,
// load address at 16, entry at 20, data CRC at 24.
constexpr uint32_t kImageMagic = 0x27051956;
constexpr int kImageHeaderSize = 64;
constexpr uint32_t kCramfsMagic = 0x28cd3d45;
constexpr int kCramfsSuperblockSize = 76;
constexpr uint32_t kCramfsFlagFsidV2 = 0x1;   // the superblock carries a CRC
// Cap on InstallDesc as read from the zip; a larger entry is refused as a bad packet.
constexpr int64_t kMaxDescription = 64 * 1024;

// Example: bytes 12 34 56 78 give 0x12345678.
uint32_t bigEndian32(const char *p)
{
    const auto *b = reinterpret_cast<const uint8_t *>(p);
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

// zlib's crc32 takes a uInt length, so larger inputs go in 1 GiB pieces; feeding the running CRC
// back in gives the same value as one pass.
uint32_t crc32Of(const char *data, size_t size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0) {
        const uInt n = size > 0x40000000 ? 0x40000000 : uInt(size);
        crc = crc32(crc, reinterpret_cast<const Bytef *>(data), n);
        data += n;
        size -= n;
    }
    return uint32_t(crc);
}

// "0x" plus eight digits and the terminator need 11 of the 16 bytes.
std::string hex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

UpgradeVerdict verdict(int code, const std::string &reason)
{
    UpgradeVerdict v;
    v.code = code;
    v.reason = reason;
    return v;
}

// Case-insensitive on the first four characters: "Logo.img" and "LOGO_a" both count.
bool isLogoImage(const std::string &fileName)
{
    return fileName.size() >= 4 && QByteArray::fromStdString(fileName.substr(0, 4)).toLower() == "logo";
}

// Case-sensitive, so "rootfs.IMG" is not treated as an image.
bool endsWith(const std::string &s, const std::string &tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}   // namespace

// Explicit bounds are used only when both are nonzero; with either at 0 the partition follows from
// the hardware text.
void logoPartition(const UpgradeTarget &target, uint32_t *start, uint32_t *end)
{
    if (target.logoStart != 0 && target.logoEnd != 0) {
        *start = target.logoStart;
        *end = target.logoEnd;
    } else if (target.hardware == "HI3511-BB1.0" || target.hardware == "HI3511-AB1.0"
               || target.hardware == "HI3511-IPC") {
        *start = 0x34770000;
        *end = 0x34780000;
    } else {
        *start = 0x349E0000;
        *end = 0x34A00000;
    }
}

bool readBootImage(const QByteArray &image, BootImageHeader *header, std::string *why)
{
    if (image.size() < kImageHeaderSize) {
        *why = "shorter than its 64-byte header";
        return false;
    }
    const char *p = image.constData();
    if (bigEndian32(p) != kImageMagic) {
        *why = "no image header (magic " + hex(bigEndian32(p)) + ")";
        return false;
    }
    // The header CRC is taken with its own field zeroed, so a copy is zeroed and the caller's
    // bytes stay as they are.
    QByteArray head = image.left(kImageHeaderSize);
    memset(head.data() + 4, 0, 4);
    if (crc32Of(head.constData(), kImageHeaderSize) != bigEndian32(p + 4)) {
        *why = "header CRC wrong";
        return false;
    }
    header->time = bigEndian32(p + 8);
    header->size = bigEndian32(p + 12);
    header->load = bigEndian32(p + 16);
    header->entry = bigEndian32(p + 20);
    // Compared in 64 bits: a 1064-byte image must declare exactly 1000 data bytes, so trailing or
    // missing bytes both fail.
    if (uint64_t(header->size) != uint64_t(image.size() - kImageHeaderSize)) {
        *why = "header says " + std::to_string(header->size) + " data bytes, file holds "
             + std::to_string(image.size() - kImageHeaderSize);
        return false;
    }
    // The data CRC covers exactly the declared size after the header.
    if (crc32Of(p + kImageHeaderSize, header->size) != bigEndian32(p + 24)) {
        *why = "data CRC wrong";
        return false;
    }
    return true;
}

bool checkCramfs(const QByteArray &data, std::string *why)
{
    // The superblock sits at 0, or at 512 behind padding for a boot sector.
    for (int offset : {0, 512}) {
        // Nothing further can match once the data is too short here, since the later offset needs
        // even more.
        if (data.size() < offset + kCramfsSuperblockSize)
            break;
        const auto *sb = reinterpret_cast<const uint8_t *>(data.constData() + offset);
        auto le32 = [&](int at) {
            return uint32_t(sb[at]) | uint32_t(sb[at + 1]) << 8 | uint32_t(sb[at + 2]) << 16
                 | uint32_t(sb[at + 3]) << 24;
        };
        // A missing magic at 0 moves on to try offset 512.
        if (le32(0) != kCramfsMagic)
            continue;
        // The 16-byte signature sits at bytes 16 to 31 of the superblock.
        if (memcmp(sb + 16, "Compressed ROMFS", 16) != 0) {
            *why = "file system signature missing";
            return false;
        }
        const uint32_t size = le32(4);
        const uint32_t flags = le32(8);
        // The size counts from the start of the data, padding included: at offset 512 it must be
        // at least 588 and no more than the data holds.
        if (size < uint32_t(offset + kCramfsSuperblockSize) || size > uint32_t(data.size())) {
            *why = "file system size " + std::to_string(size) + " does not fit its "
                 + std::to_string(data.size()) + " bytes";
            return false;
        }
        // The CRC covers the first size bytes from offset 0, padding included, with the
        // superblock's CRC field at offset 32 zeroed in a copy.
        if (flags & kCramfsFlagFsidV2) {
            // CRC over the whole file system with the CRC field zeroed (offset 32 of the superblock).
            QByteArray copy = data.left(int(size));
            memset(copy.data() + offset + 32, 0, 4);
            if (crc32Of(copy.constData(), size) != le32(32)) {
                *why = "file system CRC wrong";
                return false;
            }
        }
        return true;
    }
    *why = "no compressed ROM file system";
    return false;
}

UpgradeVerdict checkUpgradeFile(const QByteArray &file, const UpgradeTarget &target)
{
    // The whole file is capped before any unzipping.
    if (file.size() > target.maxBytes)
        return verdict(UPGRADE_NO_MEMORY, "file larger than " + std::to_string(target.maxBytes));
    MemoryZip zip(file);
    if (!zip.isOpen())
        return verdict(UPGRADE_BAD_PACKET, "not a zip archive");
    QByteArray descText;
    switch (zip.read("InstallDesc", kMaxDescription, &descText)) {
    case MemoryZip::Read::Ok: break;
    case MemoryZip::Read::Missing: return verdict(UPGRADE_BAD_PACKET, "no InstallDesc");
    case MemoryZip::Read::TooBig: return verdict(UPGRADE_BAD_PACKET, "InstallDesc too large");
    case MemoryZip::Read::Corrupt: return verdict(UPGRADE_BAD_PACKET, "InstallDesc damaged");
    }
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(descText, &parseError);
    // A parse error leaves a null document, which is caught here as not an object.
    if (!doc.isObject())
        return verdict(UPGRADE_BAD_PACKET, "InstallDesc is not a JSON object");
    const QJsonObject desc = doc.object();
    const QJsonValue commands = desc.value(QLatin1String("UpgradeCommand"));
    // An empty command list is refused just as a missing one is.
    if (!commands.isArray() || commands.toArray().isEmpty())
        return verdict(UPGRADE_BAD_PACKET, "InstallDesc has no UpgradeCommand list");

    const QJsonValue vendorValue = desc.value(QLatin1String("Vendor"));
    const QJsonValue hardwareValue = desc.value(QLatin1String("Hardware"));
    if (!vendorValue.isString() || !hardwareValue.isString())
        return verdict(UPGRADE_BAD_PACKET, "InstallDesc lacks Hardware or Vendor text");
    const std::string vendor = vendorValue.toString().toStdString();
    const std::string hardware = hardwareValue.toString().toStdString();
    // A vendor of "SkipCheck" bypasses both comparisons; otherwise hardware is compared first, so
    // a file wrong in both reports the hardware.
    if (vendor != "SkipCheck") {
        if (hardware != target.hardware)
            return verdict(UPGRADE_BAD_HARDWARE,
                           "Hardware \"" + hardware + "\" is not \"" + target.hardware + "\"");
        if (vendor != target.vendor)
            return verdict(UPGRADE_BAD_VENDOR,
                           "Vendor \"" + vendor + "\" is not \"" + target.vendor + "\"");
    }
    ProgramIdentity identity;
    const QJsonValue version = desc.value(QLatin1String("Version"));
    // An absent Version leaves the identity empty so the device keeps its own; a present one is
    // limited to 63 UTF-8 bytes.
    if (!version.isUndefined()) {
        if (!version.isString() || version.toString().toUtf8().size() > 63)
            return verdict(UPGRADE_BAD_PACKET, "Version is not a text of at most 63 bytes");
        identity.version = version.toString().toStdString();
    }
    const QJsonValue buildTime = desc.value(QLatin1String("BuildTime"));
    if (!buildTime.isUndefined()) {
        // Filled by parseBuildTime; an absent BuildTime likewise leaves the device's own.
        std::array<int32_t, 8> time{};
        if (!buildTime.isString() || !parseBuildTime(buildTime.toString().toStdString(), time.data()))
            return verdict(UPGRADE_BAD_PACKET, "BuildTime is not YYYY-MM-DD[ hh:mm:ss]");
        identity.buildTime = time;
    }
    const QJsonValue compatible = desc.value(QLatin1String("CompatibleVersion"));
    if (!compatible.isUndefined()) {
        if (!compatible.isDouble())
            return verdict(UPGRADE_BAD_PACKET, "CompatibleVersion is not a number");
        const double wanted = compatible.toDouble();
        // Negative values always pass. With the device at 1, 1 passes and 2 is refused; 1.5 is
        // refused too, though the reason prints it as 1.
        if (wanted >= 0 && wanted > target.compatibleVersion)
            return verdict(UPGRADE_BAD_COMPATIBLE,
                           "CompatibleVersion " + std::to_string(int64_t(wanted))
                               + " above the device's " + std::to_string(target.compatibleVersion));
    }

    // Commands are checked in order and the first failure ends the whole check.
    for (const QJsonValue &c : commands.toArray()) {
        // An entry that is not an object reads as an empty one and fails the Burn check below.
        const QJsonObject command = c.toObject();
        const QJsonValue name = command.value(QLatin1String("FileName"));
        if (command.value(QLatin1String("Command")).toString() != QLatin1String("Burn")
            || !name.isString() || name.toString().isEmpty())
            return verdict(UPGRADE_BAD_PACKET, "an UpgradeCommand is not a Burn of a FileName");
        const std::string fileName = name.toString().toStdString();
        QByteArray image;
        // Each image is capped by maxBytes as well; here an oversized entry means no memory,
        // unlike InstallDesc's bad packet.
        switch (zip.read(fileName, target.maxBytes, &image)) {
        case MemoryZip::Read::Ok: break;
        case MemoryZip::Read::Missing: return verdict(UPGRADE_BAD_PACKET, fileName + " missing");
        case MemoryZip::Read::TooBig: return verdict(UPGRADE_NO_MEMORY, fileName + " too large");
        case MemoryZip::Read::Corrupt: return verdict(UPGRADE_BAD_PACKET, fileName + " damaged");
        }
        // Only names starting with "logo" or ending in ".img" are checked further; a logo file
        // without ".img" still needs a boot header.
        if (!isLogoImage(fileName) && !endsWith(fileName, ".img"))
            continue;   // other parts carry no header of their own
        BootImageHeader header;
        std::string why;
        if (!readBootImage(image, &header, &why))
            return verdict(UPGRADE_BAD_PACKET, fileName + ": " + why);
        // A non-logo image is accepted on its header and CRCs alone.
        if (!isLogoImage(fileName))
            continue;
        uint32_t start, end;
        logoPartition(target, &start, &end);
        // The whole file, header included, must fit: the fixed partitions hold 0x10000 (65536)
        // bytes for the three listed boards and 0x20000 (131072) otherwise.
        if (uint64_t(image.size()) > uint64_t(end - start))
            return verdict(UPGRADE_NO_MEMORY, fileName + ": " + std::to_string(image.size())
                                                  + " bytes exceed the logo partition's "
                                                  + std::to_string(end - start));
        // The load address must equal the partition start and the entry address its end.
        if (header.load != start || header.entry != end)
            return verdict(UPGRADE_PART_FAILED, fileName + ": addresses " + hex(header.load) + "-"
                                                    + hex(header.entry) + " are not the logo partition "
                                                    + hex(start) + "-" + hex(end));
        // The file system is looked for in the data after the 64-byte header.
        if (!checkCramfs(image.mid(kImageHeaderSize), &why))
            return verdict(UPGRADE_BAD_PACKET, fileName + ": " + why);
    }
    UpgradeVerdict accepted = verdict(UPGRADE_OK, "accepted");
    accepted.identity = identity;
    return accepted;
}
