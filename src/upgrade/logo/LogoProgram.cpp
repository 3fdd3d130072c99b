/*
 * Builds a device's logo upgrade program from one picture. The picture is copied into an emptied
 * Logo folder, which is packed as a cramfs image. That image is wrapped as a boot image into the
 * Image folder beside an InstallDesc JSON naming it, and the Image folder is zipped into Logo.bin.
 * The device's UPGRADE_INFO supplies the hardware and vendor names and the flash range the image
 * must fit. Builds in one work folder are serialised by a process-wide mutex and a lock file.
 */
#include "upgrade/logo/LogoProgram.h"

#include "app/AppConfig.h"
#include "base/AtomicFile.h"
#include "upgrade/cramfs/Cramfs.h"
#include "upgrade/cramfs/CramfsTree.h"
#include "upgrade/logo/BootImage.h"
#include "upgrade/logo/ZipDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <QLockFile>
#include <QStandardPaths>
#include <cstring>
#include <mutex>

namespace {

QByteArray fixedText(const char *field, size_t width)
{
    // A fixed-width field need not end in a zero byte; strnlen stops at the width, e.g. an 8-byte
    // field holding "AB" and zeros gives "AB", while eight letters give all eight.
    return QByteArray(field, int(strnlen(field, width)));
}

// A JSON string body: quotes, backslashes and control characters escaped, other bytes as they are.
QByteArray jsonEscaped(const QByteArray &text)
{
    QByteArray out;
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (uchar(c) < 0x20)
                out += QByteArray("\\u00") + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
            else
                out += c;
        }
    }
    return out;
}

// The picture, read whole before the working folders are emptied (it may lie in one of them).
// A picture over kCramfsMaxFileSize bytes could not be stored in the image anyway.
bool readPicture(const QString &picturePath, QByteArray &bytes, QString &error)
{
    QFile picture(picturePath);
    if (!picture.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: cannot be read: %2").arg(picturePath, picture.errorString());
        return false;
    }
    if (picture.size() > qint64(kCramfsMaxFileSize)) {
        error = QStringLiteral("%1: %2 bytes; a logo picture has at most %3")
                    .arg(picturePath)
                    .arg(picture.size())
                    .arg(kCramfsMaxFileSize);
        return false;
    }
    // Asks for one byte more than the limit, so the read itself never cuts the file short; the
    // length read is then compared with the file's current size.
    bytes = picture.read(qint64(kCramfsMaxFileSize) + 1);
    if (picture.error() != QFileDevice::NoError || bytes.size() != picture.size()) {
        error = QStringLiteral("%1: cannot be read whole").arg(picturePath);
        return false;
    }
    return true;
}

}   // namespace

bool namesLogoPicture(const QString &path)
{
    for (const char *suffix : {".gif", ".jpg", ".bmp"}) {
        // The suffix may stand anywhere in the path and in any case, e.g. "A.JPG" and "a.jpg.bak"
        // both count.
        if (path.contains(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// True only for a file that is not named as a logo picture yet starts like a picture; a file that
// cannot be opened gives false.
bool pictureNotNamedAsLogo(const QString &path)
{
    if (namesLogoPicture(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Eight bytes cover the longest signature tested. A bitmap needs at least six, so that its
    // 4-byte little-endian size at offset 2 can be read: e.g. a 1078-byte file must hold 1078
    // there.
    const QByteArray head = file.read(8);
    // A bitmap's first two letters are common; its header also holds the file's size.
    const bool bitmap = head.size() >= 6 && head.startsWith("BM")
                     && qFromLittleEndian<quint32>(head.constData() + 2) == quint64(file.size());
    return bitmap || head.startsWith("\x89PNG\r\n\x1a\n") || head.startsWith("GIF87a")
        || head.startsWith("GIF89a") || head.startsWith("\xff\xd8\xff");
}

LogoPartition logoPartition(const UPGRADE_INFO &info)
{
    // The range the device reports wins when both ends are set; otherwise the range is chosen by
    // board name, with one default for every other board.
    if (info.dwLogoStart != 0 && info.dwLogoEnd != 0)
        return {info.dwLogoStart, info.dwLogoEnd};
    const QByteArray board = fixedText(info.szHardware, sizeof info.szHardware);
    if (board == "HI3511-BB1.0" || board == "HI3511-AB1.0" || board == "HI3511-IPC")
        return {0x34770000, 0x34780000};
    return {0x349E0000, 0x34A00000};
}

QByteArray installDescText(const UPGRADE_INFO &info)
{
    // FileName must match the flash image buildLogoProgram writes into the Image folder; hardware
    // and vendor are the only values taken from the device.
    return "{\n\t\"UpgradeCommand\" : [\n\t{\n\t\t\"Command\" : \"Burn\",\n\t\t\"FileName\" : \"logo-x.cramfs.img\"\n"
           "\t}\n\t],\n\t\"Hardware\" : \""
         + jsonEscaped(fixedText(info.szHardware, sizeof info.szHardware))
         + "\",\n\t\"Vendor\" : \"" + jsonEscaped(fixedText(info.szVendor, sizeof info.szVendor))
         + "\",\n\t\"CompatibleVersion\" : -1\n}\n";
}

bool writeInstallDesc(const QString &path, const UPGRADE_INFO &info, QString *error)
{
    return writeFileAtomically(path, installDescText(info), error);
}

QString logoWorkFolder(const QString &applicationFolder)
{
    // The application folder is used when a Logo folder can be made in it and it is writable;
    // otherwise the per-user data folder is used.
    if (QDir().mkpath(applicationFolder + "/Logo") && QFileInfo(applicationFolder).isWritable())
        return applicationFolder;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return data;
}

QString logoWorkFolder()
{
    return logoWorkFolder(writableDataDir());
}

int buildLogoProgram(const QString &picturePath, const UPGRADE_INFO &info, QString &programPath,
                     const QString &workFolder, QString *error)
{
    QString reason;
    auto failed = [&](int code, const QString &why) {
        if (error)
            *error = why;
        return code;
    };
    const QString logoDir = workFolder + "/Logo";
    const QString imageDir = workFolder + "/Image";
    const QString tmpDir = workFolder + "/LogoTmp";
    const QString program = workFolder + "/Logo.bin";
    const QString cramfsPath = tmpDir + "/logo-x.cramfs";
    const QString flashPath = imageDir + "/logo-x.cramfs.img";

    // One build at a time in a work folder: across threads here, across programs (the desktop
    // program and quillmark-cli share the application folder) by a lock file.
    static std::mutex buildMutex;
    const std::lock_guard<std::mutex> threadLock(buildMutex);
    const QFileInfo workInfo(workFolder);
    if (workInfo.exists() && !workInfo.isDir())
        return failed(kLogoBuildFailed, QStringLiteral("%1: is not a folder").arg(workFolder));
    if (!QDir().mkpath(workFolder))
        return failed(kLogoBuildFailed, QStringLiteral("%1: the folder cannot be made").arg(workFolder));
    QLockFile folderLock(workFolder + "/.logo-build.lock");
    // A lock older than 10 minutes counts as stale and may be taken over; tryLock waits up to a
    // minute for another build to finish.
    folderLock.setStaleLockTime(10 * 60 * 1000);
    if (!folderLock.tryLock(60 * 1000)) {
        if (folderLock.error() == QLockFile::LockFailedError)
            return failed(kLogoBuildFailed, QStringLiteral("%1: another logo build is running").arg(workFolder));
        // No build holds the folder: the earlier program goes, as with any failed build.
        QFile::remove(program);
        return failed(kLogoBuildFailed, QStringLiteral("%1/.logo-build.lock: the lock file cannot be written "
                                                       "(is the disk full or the folder read-only?)")
                                            .arg(workFolder));
    }

    // The earlier program is removed before any other check, so every failure below leaves no
    // Logo.bin behind to be sent.
    if (QFile::exists(program) && !QFile::remove(program))
        return failed(kLogoBuildFailed, QStringLiteral("%1: the earlier program cannot be removed").arg(program));
    if (!namesLogoPicture(picturePath))
        return failed(kLogoBuildFailed, QStringLiteral("%1: not a logo picture (.gif, .jpg, .bmp)").arg(picturePath));
    const QFileInfo pictureInfo(picturePath);
    if (!pictureInfo.exists())
        return failed(kLogoBuildFailed, QStringLiteral("%1: does not exist").arg(picturePath));
    if (!pictureInfo.isFile())
        return failed(kLogoBuildFailed, QStringLiteral("%1: is not a file").arg(picturePath));
    QByteArray picture;
    if (!readPicture(picturePath, picture, reason))
        return failed(kLogoBuildFailed, reason);
    // Emptied completely, hidden entries too: whatever stays in "Logo" goes to the next device.
    for (const QString &dir : {logoDir, imageDir, tmpDir}) {
        if (!QDir(dir).removeRecursively() || !QDir().mkpath(dir))
            return failed(kLogoBuildFailed, QStringLiteral("%1: cannot be made or emptied").arg(dir));
    }

    // The picture keeps its own file name inside Logo.
    if (!writeFileAtomically(logoDir + "/" + QFileInfo(picturePath).fileName(), picture, &reason)
        || !writeInstallDesc(imageDir + "/InstallDesc", info, &reason))
        return failed(kLogoBuildFailed, reason);
    // Only the Logo folder goes into the cramfs image, which is written to LogoTmp and so lies
    // outside the folder it packs.
    if (makeCramfs(logoDir, cramfsPath, {}, &reason) != 0)
        return failed(kLogoBuildFailed, reason);
    const LogoPartition partition = logoPartition(info);
    // The partition's start and end are passed as the image's load address and entry point.
    if (wrapBootImage(cramfsPath, flashPath, partition.start, partition.end, &reason) != 0)
        return failed(kLogoBuildFailed, reason);

    // A partition whose end is not after its start holds nothing.
    const qint64 room = partition.end > partition.start ? qint64(partition.end - partition.start) : 0;
    QFile flash(flashPath);
    if (!flash.open(QIODevice::ReadOnly))
        return failed(kLogoTooBig, QStringLiteral("%1: cannot be read back").arg(flashPath));
    const qint64 length = flash.size();
    flash.close();
    // The image must be shorter than the partition: with start 1000 and end 5000 the room is 4000
    // bytes, and a 4000-byte image is refused.
    if (length >= room)
        return failed(kLogoTooBig, QStringLiteral("the flash image (%1 bytes) does not fit the %2-byte logo partition")
                                       .arg(length)
                                       .arg(room));
    // Only the Image folder, holding InstallDesc and the flash image, is zipped into the program.
    if (zipDirectory(imageDir, program, &reason) != 0)
        return failed(kLogoBuildFailed, reason);
    // programPath is set only once every step has succeeded.
    programPath = program;
    return 0;
}
