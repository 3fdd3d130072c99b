#pragma once
// How a device checks an upgrade file before it burns it: a zip program with "InstallDesc" and
// the images it names. Returns 0 (burn it) or the device's upgrade error code.
#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

enum UpgradeCode : int {
    UPGRADE_OK = 0,
    UPGRADE_NO_MEMORY = -11804,     // file or image larger than the device holds
    UPGRADE_BAD_PACKET = -11805,    // not a program: zip, description or image damaged
    UPGRADE_PART_FAILED = -11806,   // an image does not belong where it would be burnt
    UPGRADE_BAD_HARDWARE = -11807,
    UPGRADE_BAD_VENDOR = -11808,
    UPGRADE_BAD_COMPATIBLE = -11809,
};

struct UpgradeTarget {
    std::string hardware;
    std::string vendor;
    uint32_t logoStart = 0;   // 0 and 0: the partition follows from the hardware
    uint32_t logoEnd = 0;
    int compatibleVersion = 1;
    int64_t maxBytes = 32 * 1024 * 1024;
};

// What a device runs after burning a program: InstallDesc's optional "Version" (text, at most
// 63 bytes) and "BuildTime" ("YYYY-MM-DD" or "YYYY-MM-DD hh:mm:ss"); a device keeps its own for
// those a program does not name.
struct ProgramIdentity {
    std::optional<std::string> version;
    std::optional<std::array<int32_t, 8>> buildTime;
};

struct UpgradeVerdict {
    int code = UPGRADE_OK;
    std::string reason;         // for the log
    ProgramIdentity identity;   // of an accepted program
};

// The device's logo partition [start, end).
void logoPartition(const UpgradeTarget &target, uint32_t *start, uint32_t *end);

UpgradeVerdict checkUpgradeFile(const QByteArray &file, const UpgradeTarget &target);

// The 64-byte boot image header (big-endian) in front of an image; false when it is not one
// or its header CRC, size or data CRC is wrong (*why tells which).
struct BootImageHeader {
    uint32_t time = 0;
    uint32_t size = 0;
    uint32_t load = 0;
    uint32_t entry = 0;
};
bool readBootImage(const QByteArray &image, BootImageHeader *header, std::string *why);

// A compressed ROM file system image: superblock magic and signature, size within the data,
// and its CRC when the superblock carries one.
bool checkCramfs(const QByteArray &data, std::string *why);
