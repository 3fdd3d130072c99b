// devicesim's upgrade checks: whatever arrives as an upgrade file (zip, InstallDesc JSON, boot
// image header, compressed ROM file system) is judged without a crash or a read past its end.
#include "UpgradeCheck.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    UpgradeTarget target;
    target.hardware = "HI3511-IPC";
    target.vendor = "General";
    target.maxBytes = 1024 * 1024;
    const UpgradeVerdict verdict = checkUpgradeFile(bytes, target);
    if (verdict.code > 0 || (verdict.code != 0 && verdict.reason.empty()))
        __builtin_trap();
    BootImageHeader header;
    std::string why;
    readBootImage(bytes, &header, &why);
    checkCramfs(bytes, &why);
    return 0;
}
