#pragma once
// Small helpers shared by the online upgrade tests.
#include "devices/records/DeviceRecords.h"
#include "online/UpdateServerClient.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <mutex>

// The DevID, date and file the test catalogues use: the DevID is what a device whose version is
// "V4.02.R11.34500140.10010.131800" asks for.
inline const char kTestDevId[] = "3450014010010131800";
inline const char kTestDate[] = "2024-05-01";

// A catalogue with one entry for kTestDevId naming fileName.
QByteArray testCatalogue(const QString &fileName, const QString &changeLog = QStringLiteral("Fixes."));

// What a quillmark-cli run printed and its exit status (-1: it did not end in time, -2: it
// crashed).
struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

// Runs quillmark-cli COMMAND args with QUILLMARK_UPDATESERVER set to server (unset when null)
// and the variables of environment ("NAME=VALUE") added.
CliRun runCliCommand(const QString &command, const QStringList &args, const QString &server,
                     const QStringList &environment, int waitMs);

// Bytes that differ from position to position, so a shifted or repeated piece shows.
QByteArray patternBytes(int size);

// Everything written to standard output (file descriptor 1) while it exists.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    QByteArray finish();   // restores standard output and returns what was written

private:
    int saved = -1;
    int file = -1;
};

// Collects the debug output (qDebug and the like) while it exists, instead of printing it.
class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    QStringList lines() const;
};

// Collects progress reports from any thread.
class ProgressLog {
public:
    DownloadProgress callback();
    QList<int> percents() const;
    QList<int> rows() const;

private:
    mutable std::mutex mutex;
    QList<int> reported;
    QList<int> rowList;
};

// A logged-in record as the SDK fills it for a device at address with this identity.
DEV_INFO testRecord(const char *address, const char *serial = "0123456789abcdef",
                    const char *version = "V4.02.R11.34500140.10010.131800", int deviceType = 2);

// Limits short enough that a time-out test takes about a second.
ExchangeLimits shortLimits();

// Names of the entries in folder, hidden ones included.
QStringList folderEntries(const QString &folder);
