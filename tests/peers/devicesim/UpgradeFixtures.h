#pragma once
// Upgrade files built with independent tools: mkfs.cramfs for the file system, mkimage for the
// boot image header, zip for the program archive. Empty results mean a tool failed.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace fixtures {

// A compressed ROM file system holding one file "logo.jpg" with these bytes.
QByteArray cramfs(const QByteArray &fileContent);
// data behind a 64-byte boot image header (ARM, Linux, kernel, gzip, name "Linux").
QByteArray bootImage(const QByteArray &data, uint32_t load, uint32_t entry);
// A zip archive with these entries, in this order, names without folders.
QByteArray zip(const QList<QPair<QString, QByteArray>> &entries);
// The installation description of a logo program, as the logo builder writes it.
QByteArray installDesc(const QString &hardware, const QString &vendor, int compatible = -1,
                       const QString &fileName = QStringLiteral("logo-x.cramfs.img"));
// A whole logo program: InstallDesc and logo-x.cramfs.img.
QByteArray logoProgram(const QString &hardware, const QString &vendor, uint32_t load,
                       uint32_t entry, int pictureBytes = 3000);
// Incompressible bytes, the same for the same size.
QByteArray noise(int size);

}   // namespace fixtures
