/*
 * Builds upgrade test files by writing inputs into temporary folders, running the system's
 * mkfs.cramfs, mkimage and zip tools on them, and reading the output back. logoProgram chains the
 * steps: noise becomes logo.jpg inside a cramfs image, that image gets a boot header, and the
 * result is zipped after an InstallDesc text. Each builder returns an empty array when its own
 * write, tool run or read fails, and logoProgram checks the boot image before zipping.
 */
#include "UpgradeFixtures.h"

#include "support/ProcessRun.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace fixtures {

namespace {

// Runs a tool in folder (the current one when folder is empty) with a 20 s limit; a failure is
// logged with the tool's standard error and reported as false.
bool run(const QString &program, const QStringList &args, const QString &folder = QString())
{
    ProcessOptions options;
    options.workingDirectory = folder;
    options.timeoutMs = 20000;
    const ProcessRun p = runProcess(program, args, options);
    if (!p.succeeded()) {
        qWarning("%s failed: %s", qPrintable(program), p.err.constData());
        return false;
    }
    return true;
}

// True only when the file opened and every byte was written; a short write counts as a failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// An unreadable file gives an empty array, which every builder here passes on as its own failure
// result.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns the first full path found in these folders, in this order; with no match the bare name
// is returned as it is.
QString tool(const QString &name)
{
    for (const char *dir : {"/usr/sbin/", "/sbin/", "/usr/bin/"})
        if (QFile::exists(QLatin1String(dir) + name))
            return QLatin1String(dir) + name;
    return name;
}

}   // namespace

QByteArray noise(int size)
{
    // The seed depends only on size, so two calls with the same size give the same bytes.
    QRandomGenerator generator(uint32_t(size) * 2654435761u);
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(generator.bounded(256));
    return bytes;
}

QByteArray cramfs(const QByteArray &fileContent)
{
    // The temporary folder and its contents are removed when dir goes out of scope, after the
    // image has been read.
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    QDir().mkpath(root);
    // The tool gets the folder to pack and the output path, so the file system holds only
    // logo.jpg.
    if (!writeFile(root + QStringLiteral("/logo.jpg"), fileContent)
        || !run(tool(QStringLiteral("mkfs.cramfs")), {root, dir.filePath(QStringLiteral("fs"))}))
        return QByteArray();
    return readFile(dir.filePath(QStringLiteral("fs")));
}

QByteArray bootImage(const QByteArray &data, uint32_t load, uint32_t entry)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("data")), out = dir.filePath(QStringLiteral("img"));
    // Load and entry addresses go to mkimage as hexadecimal without a prefix, e.g. 0x34770000
    // becomes "34770000".
    if (!writeFile(in, data)
        || !run(tool(QStringLiteral("mkimage")),
                {"-A", "arm", "-O", "linux", "-T", "kernel", "-C", "gzip", "-a",
                 QString::number(load, 16), "-e", QString::number(entry, 16), "-n", "Linux", "-d",
                 in, out}))
        return QByteArray();
    return readFile(out);
}

QByteArray zip(const QList<QPair<QString, QByteArray>> &entries)
{
    QTemporaryDir dir;
    // -j stores bare file names, -X leaves out extra file attributes and -q keeps the tool quiet;
    // files are added in the list's order.
    QStringList args{"-q", "-X", "-j", dir.filePath(QStringLiteral("out.zip"))};
    for (const auto &[name, bytes] : entries) {
        // Each entry is first written into the temporary folder; one failed write abandons the
        // whole archive.
        if (!writeFile(dir.filePath(name), bytes))
            return QByteArray();
        args << dir.filePath(name);
    }
    if (!run(tool(QStringLiteral("zip")), args))
        return QByteArray();
    return readFile(dir.filePath(QStringLiteral("out.zip")));
}

QByteArray installDesc(const QString &hardware, const QString &vendor, int compatible,
                       const QString &fileName)
{
    // %1 to %3 are filled by one arg call and %4 by a second, e.g. compatible -1 gives
    // "CompatibleVersion" : -1; the text is then converted to Latin-1.
    return QStringLiteral("{\n\t\"UpgradeCommand\" : [\n\t{\n\t\t\"Command\" : \"Burn\",\n\t\t"
                          "\"FileName\" : \"%1\"\n\t}\n\t],\n\t\"Hardware\" : \"%2\",\n\t"
                          "\"Vendor\" : \"%3\",\n\t\"CompatibleVersion\" : %4\n}\n")
        .arg(fileName, hardware, vendor)
        .arg(compatible)
        .toLatin1();
}

QByteArray logoProgram(const QString &hardware, const QString &vendor, uint32_t load,
                       uint32_t entry, int pictureBytes)
{
    // Random picture bytes barely compress, so the image's size follows pictureBytes.
    const QByteArray image = bootImage(cramfs(noise(pictureBytes)), load, entry);
    if (image.isEmpty())
        return QByteArray();
    // InstallDesc takes its default compatible value and file name, which is the same name as the
    // image entry beside it.
    return zip({{QStringLiteral("InstallDesc"), installDesc(hardware, vendor)},
                {QStringLiteral("logo-x.cramfs.img"), image}});
}

}   // namespace fixtures
