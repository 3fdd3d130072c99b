#include "upgrade/logo/ZipDirectory.h"

#include "base/AtomicFile.h"
#include "base/PosixFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr size_t kChunk = 1 << 20;
constexpr uLong kUtf8NameFlag = 1 << 11;     // general-purpose bit 11: the name is UTF-8
constexpr uLong kMadeByUnix = 3 << 8 | 20;   // "version made by": Unix, zip format 2.0
constexpr int kMemLevel = 8;                 // minizip's default for deflate

struct ZipSource {
    QString path;      // the file on disk
    QByteArray name;   // the entry's name: the bare file name, UTF-8
};

bool isPlainAscii(const QByteArray &text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return uchar(c) < 0x80; });
}

// Lists the regular files under folder: in byte order of their names, a subfolder's files where
// the subfolder comes. Links are left out.
class SourceList {
public:
    explicit SourceList(QString &error) : error(error) {}

    bool addFolder(const QString &folder)
    {
        const QFileInfo info(folder);
        if (!info.isReadable() || !info.isExecutable())
            return fail(QStringLiteral("%1: the folder cannot be read").arg(folder));
        QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System
                                                               | QDir::NoDotAndDotDot,
                                                           QDir::Unsorted);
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

    std::vector<ZipSource> sources;

private:
    bool addFile(const QFileInfo &entry)
    {
        if (sources.size() >= kZipMaxEntries)
            return fail(QStringLiteral("%1: more than %2 files to pack").arg(entry.filePath()).arg(kZipMaxEntries));
        // Entries keep bare names, so two files of one name in different folders would collide.
        const QByteArray name = QFile::encodeName(entry.fileName());
        const auto earlier = firstWithName.constFind(name);
        if (earlier != firstWithName.constEnd())
            return fail(QStringLiteral("%1 and %2: two files of one name; the archive keeps bare file names")
                            .arg(sources[*earlier].path, entry.filePath()));
        firstWithName.insert(name, sources.size());
        sources.push_back({entry.filePath(), name});
        return true;
    }

    bool fail(const QString &reason)
    {
        error = reason;
        return false;
    }

    QString &error;
    QHash<QByteArray, size_t> firstWithName;
};

// Writes the entries into the archive's temporary file; messages name the archive itself.
class ZipWriter {
public:
    ZipWriter(const QString &archivePath, QString &error) : archivePath(archivePath), error(error) {}
    ~ZipWriter()
    {
        if (zip)
            zipClose(zip, nullptr);
    }

    bool open(const QString &temporaryPath)
    {
        errno = 0;
        zip = zipOpen64(QFile::encodeName(temporaryPath).constData(), APPEND_STATUS_CREATE);
        return zip || failWriting(QString());
    }

    bool add(const ZipSource &source)
    {
        const QByteArray path = QFile::encodeName(source.path);
        FileDescriptor file(::open(path.constData(), O_RDONLY | O_CLOEXEC));
        struct stat st;
        if (!file.isOpen() || ::fstat(file.get(), &st) != 0)
            return fail(systemErrorText(path));
        if (!S_ISREG(st.st_mode))
            return fail(QStringLiteral("%1: not a regular file").arg(source.path));

        const uint64_t size = uint64_t(st.st_size);
        zip_fileinfo info = {};        // DOS time 0, date 0x0020
        uLong flags = 0, madeBy = 0;   // plain names: made by MS-DOS, as minizip writes by default
        if (!isPlainAscii(source.name)) {
            // unzip reads the name of an entry made by MS-DOS in the DOS code page whatever the
            // flag says; one made on Unix with the flag comes back as UTF-8. A Unix entry's
            // external attributes are its mode: a regular file, rw-r--r--.
            flags = kUtf8NameFlag;
            madeBy = kMadeByUnix;
            info.external_fa = uLong(S_IFREG | 0644) << 16;
        }
        errno = 0;
        if (zipOpenNewFileInZip4_64(zip, source.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, kMemLevel, Z_DEFAULT_STRATEGY, nullptr, 0,
                                    madeBy, flags, size >= 0xFFFFFFFFull ? 1 : 0)
            != ZIP_OK)
            return failWriting(source.path);
        // Exactly the length found when the file was opened: a file that changes meanwhile fails.
        std::vector<uint8_t> chunk(size_t(std::min<uint64_t>(kChunk, std::max<uint64_t>(size, 1))));
        for (uint64_t done = 0; done < size;) {
            const size_t n = size_t(std::min<uint64_t>(chunk.size(), size - done));
            if (!readFully(file.get(), done, chunk.data(), n))
                return fail(QStringLiteral("%1: cannot be read, or changed while it was packed").arg(source.path));
            errno = 0;
            if (zipWriteInFileInZip(zip, chunk.data(), unsigned(n)) != ZIP_OK)
                return failWriting(source.path);
            done += n;
        }
        uint8_t more = 0;
        if (readFully(file.get(), size, &more, 1))
            return fail(QStringLiteral("%1: changed while it was packed").arg(source.path));
        errno = 0;
        if (zipCloseFileInZip(zip) != ZIP_OK)
            return failWriting(source.path);
        return true;
    }

    bool close()
    {
        errno = 0;
        const int result = zipClose(zip, nullptr);
        zip = nullptr;
        return result == ZIP_OK || failWriting(QString());
    }

private:
    bool fail(const QString &reason)
    {
        error = reason;
        return false;
    }

    // minizip reports a failed write as ZIP_ERRNO, with errno set by the C library.
    bool failWriting(const QString &entryPath)
    {
        const QString why = errno ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("zip writer error");
        return fail(entryPath.isEmpty() ? QStringLiteral("%1: %2").arg(archivePath, why)
                                        : QStringLiteral("%1: %2 (while adding %3)").arg(archivePath, why, entryPath));
    }

    const QString archivePath;
    QString &error;
    zipFile zip = nullptr;
};

}   // namespace

int zipDirectory(const QString &folder, const QString &archivePath, QString *error)
{
    QString reason;
    auto failed = [&](const QString &why) {
        if (error)
            *error = why;
        return -1;
    };
    if (!QFileInfo(folder).isDir())
        return failed(QStringLiteral("%1: no such folder").arg(folder));
    if (isInsideFolder(archivePath, folder))
        return failed(QStringLiteral("%1: the archive would be written inside the folder it packs (%2)")
                          .arg(archivePath, folder));
    // Every source is listed and checked before the archive file is touched, so the temporary
    // file is never among them.
    SourceList list(reason);
    if (!list.addFolder(folder))
        return failed(reason);

    AtomicFile out(archivePath);
    if (!out.open())
        return failed(out.errorText());
    bool ok;
    {
        ZipWriter writer(archivePath, reason);
        ok = writer.open(out.tempPath());
        for (size_t i = 0; ok && i < list.sources.size(); ++i)
            ok = writer.add(list.sources[i]);
        ok = ok && writer.close();
    }
    if (!ok)
        return failed(reason);   // the temporary file goes with out
    if (!out.commit())
        return failed(out.errorText());
    return 0;
}
