// AtomicFile: the target changes only on a complete, committed write.
#include "base/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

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

} // namespace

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
            {"src/sub/new.zip", true},          // not there yet: judged by its folder
            {"src/sub/new/deeper.zip", true},
            {"alias/new.zip", true},            // through a link
            {"src/dangling.zip", true},         // a link to nothing is replaced where it lies
            {"src-other/x.zip", false},         // a name that only starts like the folder
            {"out.zip", false},
            {"src/../out.zip", false},
        };
        for (const auto &c : cases)
            QVERIFY2(isInsideFolder(dir.filePath(c.path), dir.filePath("src")) == c.inside, c.path);
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
