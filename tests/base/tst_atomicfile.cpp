// AtomicFile: the target changes only on a complete, committed write.
#include "base/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Failures of the system calls a commit makes, on demand: this test program's own fsync and
// rename stand in front of the C library's for the code linked into it, AtomicFile included.
std::atomic<bool> fsyncFails{false};
std::atomic<bool> renameFails{false};

}   // namespace

extern "C" int fsync(int fd)
{
    if (fsyncFails) {
        errno = EIO;
        return -1;
    }
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

extern "C" int rename(const char *from, const char *to)
{
    if (renameFails) {
        errno = EXDEV;
        return -1;
    }
    static const auto real = reinterpret_cast<int (*)(const char *, const char *)>(dlsym(RTLD_NEXT, "rename"));
    return real(from, to);
}

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writePlain(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

}   // namespace

class TestAtomicFile : public QObject {
    Q_OBJECT
private slots:
    void committedWriteReplacesTargetAndKeepsItsMode()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("book.xls");
        writePlain(target, "old");
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0640) == 0);

        AtomicFile out(target);
        QVERIFY(out.open());
        QVERIFY(out.write(QByteArray("new contents")));
        QVERIFY(out.writeAt(0, "NEW", 3));
        QCOMPARE(readAll(target), QByteArray("old"));   // untouched until the commit
        QVERIFY(out.commit());
        QCOMPARE(readAll(target), QByteArray("NEW contents"));
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(target).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 0777), 0640);
        QCOMPARE(entries(dir.path()), QStringList{"book.xls"});
    }

    void uncommittedOrFailedWriteLeavesTargetAndNoTemporaryFile()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("keep.img");
        writePlain(target, "keep me");
        {
            AtomicFile out(target);
            QVERIFY(out.open());
            QVERIFY(out.write(QByteArray("half")));
        }   // dropped without commit
        QCOMPARE(readAll(target), QByteArray("keep me"));

        AtomicFile failing(target);
        QVERIFY(failing.open());
        QVERIFY(failing.write(QByteArray("partial")));
        failing.fail("source vanished");
        QVERIFY(!failing.write(QByteArray("more")));
        QVERIFY(!failing.commit());
        QCOMPARE(failing.errorText(), QString("source vanished"));
        QCOMPARE(readAll(target), QByteArray("keep me"));
        QCOMPARE(entries(dir.path()), QStringList{"keep.img"});
    }

    // A commit whose sync or rename fails is a failed write: the target keeps its old bytes,
    // the temporary file is gone, and the reason is the system's.
    void failedSyncOrRenameLeavesTheOldTarget_data()
    {
        QTest::addColumn<int>("failing");   // 0 fsync, 1 rename, 2 rename onto a folder that holds a file
        QTest::addColumn<QString>("reason");
        QTest::newRow("fsync fails") << 0 << QString::fromLocal8Bit(strerror(EIO));
        QTest::newRow("rename fails") << 1 << QString::fromLocal8Bit(strerror(EXDEV));
        QTest::newRow("target became a folder") << 2 << QString();
    }
    void failedSyncOrRenameLeavesTheOldTarget()
    {
        QFETCH(int, failing);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString target = dir.filePath("keep.bin");
        writePlain(target, "old bytes");
        AtomicFile out(target);
        QVERIFY(out.open());
        QVERIFY(out.write(QByteArray("new bytes")));
        if (failing == 2) {
            // Another program put a folder with a file in it where the target was.
            QVERIFY(QFile::rename(target, dir.filePath("moved.bin")));
            QVERIFY(QDir(dir.path()).mkpath("keep.bin/inside"));
        }
        fsyncFails = failing == 0;
        renameFails = failing == 1;
        const bool committed = out.commit();
        fsyncFails = false;
        renameFails = false;
        QVERIFY(!committed);
        if (!reason.isEmpty())
            QVERIFY2(out.errorReason().contains(reason), qPrintable(out.errorReason()));
        else
            QVERIFY(!out.errorReason().isEmpty());
        if (failing == 2) {
            QVERIFY(QFileInfo(dir.filePath("keep.bin/inside")).isDir());
            QCOMPARE(entries(dir.path()), (QStringList{"keep.bin", "moved.bin"}));
        } else {
            QCOMPARE(readAll(target), QByteArray("old bytes"));
            QCOMPARE(entries(dir.path()), QStringList{"keep.bin"});
        }
    }

    void unwritableFolderOrFolderTargetFailsWithReason()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY(!writeFileAtomically(dir.filePath("no/such/folder/x.bin"), "x", &error));
        QVERIFY2(error.contains("x.bin"), qPrintable(error));
        QVERIFY(!writeFileAtomically(dir.path(), "x", &error));
        QVERIFY(QFileInfo(dir.path()).isDir());

        // The reason alone, for messages that name the file themselves.
        AtomicFile out(dir.filePath("no/such/folder/y.bin"));
        QVERIFY(!out.open());
        QCOMPARE(out.errorText(), dir.filePath("no/such/folder/y.bin") + ": " + out.errorReason());
        QVERIFY2(!out.errorReason().isEmpty() && !out.errorReason().contains("y.bin"), qPrintable(out.errorReason()));
    }

    void linkIsWrittenThrough()
    {
        QTemporaryDir dir;
        const QString real = dir.filePath("real.txt");
        const QString link = dir.filePath("link.txt");
        writePlain(real, "a");
        QVERIFY(QFile::link(real, link));
        QString error;
        QVERIFY(writeFileAtomically(link, "b", &error));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readAll(real), QByteArray("b"));
    }

    void sameFileAndInsideFolder()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("src/sub"));
        const QString file = dir.filePath("src/a.txt");
        writePlain(file, "a");
        QVERIFY(QFile::link(dir.filePath("src"), dir.filePath("alias")));
        QVERIFY(QFile::link(dir.filePath("elsewhere/missing.zip"), dir.filePath("src/dangling.zip")));

        QVERIFY(isSameFile(file, dir.filePath("src/sub/../a.txt")));
        QVERIFY(isSameFile(file, dir.filePath("alias/a.txt")));
        QVERIFY(!isSameFile(file, dir.filePath("src/missing.txt")));

        const struct {
            const char *path;
            bool inside;
        } cases[] = {
            {"src", true},
            {"src/a.txt", true},
            {"src/sub/new.zip", true},   // not there yet: judged by its folder
            {"src/sub/new/deeper.zip", true},
            {"alias/new.zip", true},      // through a link
            {"src/dangling.zip", true},   // a link to nothing is replaced where it lies
            {"src-other/x.zip", false},   // a name that only starts like the folder
            {"out.zip", false},
            {"src/../out.zip", false},
        };
        for (const auto &c : cases)
            QVERIFY2(isInsideFolder(dir.filePath(c.path), dir.filePath("src")) == c.inside, c.path);
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
