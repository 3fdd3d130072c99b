#pragma once
// Independent readers of .xls files for the workbook tests: xlrd (through Debian's python3),
// LibreOffice headless and FreeXL.
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <QVector>

// One sheet as read by an independent reader: texts by row and column; from xlrd, numbers as
// "#" and dates as "@" followed by the value with 15 significant digits; empty cells as "".
struct ReadSheet {
    QString name;
    QVector<QStringList> rows;
};

// Reads every sheet of file with xlrd. error is set (and the result empty) when xlrd fails or
// reports warnings.
QVector<ReadSheet> readWithXlrd(const QString &file, QString *error);

// Reads every sheet of file with FreeXL (linked into the test): texts as they are, numbers as
// "#" and the value; error is set (and the result empty) when FreeXL fails.
QVector<ReadSheet> readWithFreexl(const QString &file, QString *error);

// What xls_dump.py prints for command ("formats", "records", "check") on file, read by xlrd.
// error is set when xlrd fails or warns.
QJsonObject dumpWithXlrd(const QString &command, const QString &file, QString *error);

// xlrd's reading of the named stream of a compound file: its size and SHA-1 in hex.
QJsonObject streamWithXlrd(const QString &file, const QString &stream, QString *error);

// Converts files with LibreOffice in one run and returns, per file name and sheet name, the
// rows of its CSV export (UTF-8). profileDir is an empty folder for LibreOffice's profile.
QMap<QString, QVector<QStringList>> readWithLibreOffice(const QStringList &files, const QString &outDir,
                                                        const QString &profileDir, QString *error);

// Converts one file with LibreOffice to another format (for example "xls") into outDir.
bool convertWithLibreOffice(const QString &file, const QString &format, const QString &outDir,
                            const QString &profileDir, QString *error);
// Stores source (any document LibreOffice opens) as an Excel 97-2003 workbook at target,
// encrypted with password, through a Basic macro placed in profileDir (a profile LibreOffice
// has already started with once).
bool saveEncryptedWithLibreOffice(const QString &source, const QString &target, const QString &password,
                                  const QString &profileDir, QString *error);

// The same for several files in one run (LibreOffice takes seconds to start).
bool convertWithLibreOffice(const QStringList &files, const QString &format, const QString &outDir,
                            const QString &profileDir, QString *error);
