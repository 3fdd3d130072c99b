#pragma once
// Start-up logo upgrade programs: a picture in a cramfs image behind a boot image header, packed
// with its installation description into the zip archive "Logo.bin" that the device is sent.
#include "devices/records/DeviceRecords.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

constexpr int kLogoBuildFailed = -1;   // a working file could not be made
constexpr int kLogoTooBig = -2;        // the flash image does not fit the logo partition

struct LogoPartition {
    uint32_t start;
    uint32_t end;
};

// True when the program path names a logo picture: it contains ".gif", ".jpg" or ".bmp"
// anywhere, letter case ignored.
bool namesLogoPicture(const QString &path);

// True when the file begins as a picture does (PNG, GIF, JPEG or BMP) though its name does not
// name a logo picture: sent as it is, a device would get a picture as its program.
bool pictureNotNamedAsLogo(const QString &path);

// The device's own logo partition when it gives both addresses, else the one of its board.
LogoPartition logoPartition(const UPGRADE_INFO &info);

// The installation description for the device: the burn command for "logo-x.cramfs.img", the
// board and vendor names as JSON strings and compatible version -1.
QByteArray installDescText(const UPGRADE_INFO &info);
bool writeInstallDesc(const QString &path, const UPGRADE_INFO &info, QString *error = nullptr);

// Where the working folders go: the given folder, or the user's application data folder when
// it is not writable.
QString logoWorkFolder(const QString &applicationFolder);
// The same for the program's own data folder (writableDataDir(): beside the executable in a
// build tree, the user's data folder when installed).
QString logoWorkFolder();

// Builds workFolder + "/Logo.bin" for one device from the picture; the working folders "Logo",
// "Image" and "LogoTmp" under workFolder are emptied first. 0 with programPath set; otherwise
// kLogoTooBig or kLogoBuildFailed, with the reason in *error when given, and no Logo.bin.
// Builds in one work folder wait for each other, in this program and in others.
int buildLogoProgram(const QString &picturePath, const UPGRADE_INFO &info, QString &programPath,
                     const QString &workFolder, QString *error = nullptr);
