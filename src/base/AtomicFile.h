#pragma once
// The one way Quillmark writes a file: into a temporary file beside the target, every write and
// the final flush checked, synced, then renamed over the target. On any failure the temporary
// file is removed and the target stays byte-identical; errorText() says why.
//
//     AtomicFile out(path);
//     if (!out.open() || !out.write(bytes) || !out.commit())
//         report(out.errorText());
//
// Writers that hand a path to a library (minizip) write to tempPath() themselves and then call
// commit(), which syncs the data through its own descriptor of the same file.
//
// Large files are synced while they are written: every writebackStep bytes appended, the disk is
// asked to start writing them (without waiting), so commit()'s sync finds little left to do and
// many files written side by side reach the disk while their data still arrives.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

class AtomicFile {
public:
    explicit AtomicFile(const QString &targetPath);
    ~AtomicFile();   // discards the temporary file unless commit() succeeded
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Creates the temporary file beside the target (same folder, so the rename is atomic).
    bool open();
    // Bytes appended between two requests to start writing back to disk.
    static constexpr uint64_t writebackStep = 1024 * 1024;

    // Appends bytes at the current position; false, with the reason kept, on any short write.
    bool write(const void *data, size_t length);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), size_t(bytes.size())); }
    // Writes at an absolute offset without moving the position (headers filled in last).
    bool writeAt(uint64_t offset, const void *data, size_t length);
    // Syncs, closes (checking the close), keeps the target's permission bits, renames over the
    // target and syncs the folder. After a failure the target is unchanged.
    bool commit();
    // Removes the temporary file; the target is left as it was.
    void discard();

    int descriptor() const { return fd; }
    QString tempPath() const { return temporaryPath; }
    QString targetPath() const { return target; }
    QString errorText() const { return error; }
    // The reason alone, without the target's path, for messages that name the file themselves.
    QString errorReason() const { return reason; }

    // Records a failure found by a caller writing through tempPath() or descriptor(); the next
    // commit() then refuses.
    void fail(const QString &reason);

private:
    bool failBecause(const QString &why);   // why without the path; the first failure is kept
    bool failWithErrno();
    void startWriteback();

    QString target;
    QString temporaryPath;
    QString error;
    QString reason;
    int fd = -1;
    uint64_t appended = 0;        // the position write() appends at
    uint64_t writebackFrom = 0;   // where the next early writeback starts
    bool failed = false;
    bool committed = false;
};

// Writes bytes as the whole content of path through an AtomicFile.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error);

// True when both paths name the same existing file (same device and inode).
bool isSameFile(const QString &first, const QString &second);

// True when path is folder or lies inside it, after resolving both (links included); a path
// that does not exist yet, or a link to nothing (AtomicFile replaces such a link), is judged by
// its existing parent folder.
bool isInsideFolder(const QString &path, const QString &folder);
