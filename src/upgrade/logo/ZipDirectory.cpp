#include "upgrade/logo/ZipDirectory.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <minizip/zip.h>
#include <vector>

namespace {

constexpr qint64 kChunk = 1 << 20;

class ZipWriter {
public:
    explicit ZipWriter(QString &error) : error(error) {}
    ~ZipWriter()
    {
        if (zip)
            zipClose(zip, nullptr);
    }

    bool open(const QString &archivePath)
    {
        zip = zipOpen64(QFile::encodeName(archivePath).constData(), APPEND_STATUS_CREATE);
        return zip || fail(QStringLiteral("%1: cannot be created").arg(archivePath));
    }

    bool addFolder(const QString &folder)
    {
        const QDir dir(folder);
        if (!dir.exists())
            return fail(QStringLiteral("%1: no such folder").arg(folder));
        QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System
                                                  | QDir::NoDotAndDotDot, QDir::Unsorted);
        std::sort(entries.begin(), entries.end(), [](const QFileInfo &a, const QFileInfo &b) {
            return QFile::encodeName(a.fileName()) < QFile::encodeName(b.fileName());
        });
        for (const QFileInfo &entry : entries) {
            if (entry.isSymLink())
                continue;
            if (entry.isDir() ? !addFolder(entry.filePath()) : entry.isFile() && !addFile(entry))
                return false;
        }
        return true;
    }

    bool close()
    {
        const int result = zipClose(zip, nullptr);
        zip = nullptr;
        return result == ZIP_OK || fail(QStringLiteral("the archive cannot be completed"));
    }

private:
    bool fail(const QString &reason)
    {
        error = reason;
        return false;
    }

    bool addFile(const QFileInfo &entry)
    {
        QFile file(entry.filePath());
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("%1: %2").arg(entry.filePath(), file.errorString()));
        zip_fileinfo info = {};   // DOS time 0, date 0x0020
        const int zip64 = file.size() >= 0xFFFFFFFFll ? 1 : 0;
        if (zipOpenNewFileInZip64(zip, QFile::encodeName(entry.fileName()).constData(), &info, nullptr, 0,
                                  nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, zip64) != ZIP_OK)
            return fail(QStringLiteral("%1: cannot add the entry").arg(entry.fileName()));
        std::vector<char> chunk(size_t(std::min(kChunk, std::max<qint64>(file.size(), 1))));
        bool ok = true;
        for (;;) {
            const qint64 n = file.read(chunk.data(), qint64(chunk.size()));
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            if (zipWriteInFileInZip(zip, chunk.data(), unsigned(n)) != ZIP_OK) {
                ok = false;
                break;
            }
        }
        if (zipCloseFileInZip(zip) != ZIP_OK || !ok)
            return fail(QStringLiteral("%1: cannot be packed").arg(entry.filePath()));
        return true;
    }

    QString &error;
    zipFile zip = nullptr;
};

} // namespace

int zipDirectory(const QString &folder, const QString &archivePath, QString *error)
{
    QString reason;
    bool ok;
    {
        ZipWriter writer(reason);
        ok = writer.open(archivePath) && writer.addFolder(folder) && writer.close();
    }
    if (ok)
        return 0;
    QFile::remove(archivePath);
    if (error)
        *error = reason;
    return -1;
}
