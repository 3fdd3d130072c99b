/*
 * Drives outside readers for the workbooks the export writes: an xlrd Python script run as a child
 * process, whose output becomes the same ReadSheet form the FreeXL reader gives, and headless
 * LibreOffice for CSV dumps, format conversion and saving an encrypted copy through a Basic macro.
 * Each function reports failure by writing *error and returning an empty value or false, so error
 * must not be null. The xlrd readers also turn a non-empty "warnings" text from the script into an
 * error. The script is found under QUILLMARK_SOURCE_DIR, and python3 and soffice are run as
 * external programs.
 */
#include "XlsOracles.h"

#include "support/ProcessRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QUrl>
#include <cstring>

namespace {

// An unset QUILLMARK_SOURCE_DIR leaves a path starting at /tests.
QString dumpScript()
{
    return qEnvironmentVariable("QUILLMARK_SOURCE_DIR") + QStringLiteral("/tests/maintenance/xls/xls_dump.py");
}

// The first argument is the script's subcommand and the second the file, so the message names
// args[1]. A failed run returns an empty array.
QByteArray runPython(const QStringList &args, QString *error)
{
    const ProcessRun p = runProcess(QStringLiteral("/usr/bin/python3"), QStringList{dumpScript()} + args);
    if (!p.succeeded()) {
        *error = QStringLiteral("xlrd failed on %1: %2").arg(args.value(1), QString::fromUtf8(p.err));
        return QByteArray();
    }
    return p.out;
}

// Splits CSV text into rows. A doubled quote inside quotes is a literal quote, a line break inside
// quotes stays in the field, and a carriage return outside quotes is dropped, so CRLF endings
// work. For example, a,"b""c" followed by CRLF gives the row [a, b"c].
QVector<QStringList> parseCsv(const QString &text)
{
    QVector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
        } else if (c == u'\n') {
            row << field;
            rows << row;
            row.clear();
            field.clear();
        } else if (c != u'\r') {
            field += c;
        }
    }
    // A last line with no line break is still kept, and text ending in a line break adds no empty
    // row: both "x,y" and "x,y" plus a line break give the single row [x, y].
    if (!field.isEmpty() || !row.isEmpty())
        rows << (row << field);
    return rows;
}

// Each run uses the given profile directory, passed as a file URL, with a 180-second limit. A
// timeout or a non-zero exit puts both output streams into *error.
bool runOffice(const QStringList &args, const QString &profileDir, QString *error,
               const QStringList &environment = {})
{
    ProcessOptions options;
    options.timeoutMs = 180000;
    options.environment = environment;
    const ProcessRun p = runProcess(
        QStringLiteral("soffice"),
        QStringList{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profileDir).toString(),
                    QStringLiteral("--headless"), QStringLiteral("--norestore")}
            + args,
        options);
    if (!p.finished || p.exitCode != 0) {
        *error = QStringLiteral("LibreOffice failed: ") + QString::fromUtf8(p.out + p.err);
        return false;
    }
    return true;
}

}   // namespace

// The script lists cells as [row, column, type, value]. Rows and columns grow to hold each cell,
// so a row ends at its last listed cell and skipped cells are empty strings. Type 1 is kept as
// text; types 2, 3 and any other type become "#", "@" or "?" followed by the number. For example,
// [2, 1, 2, 4] makes rows[2] equal to ["", "#4"].
QVector<ReadSheet> readWithXlrd(const QString &file, QString *error)
{
    const QByteArray out = runPython({QStringLiteral("book"), file}, error);
    // An empty output ends the read; a failed run has already set *error.
    if (out.isEmpty())
        return {};
    const QJsonObject book = QJsonDocument::fromJson(out).object();
    if (!book.value("warnings").toString().isEmpty()) {
        *error = QStringLiteral("xlrd warns about %1: %2").arg(file, book.value("warnings").toString());
        return {};
    }
    QVector<ReadSheet> sheets;
    for (const QJsonValue &s : book.value("sheets").toArray()) {
        ReadSheet sheet;
        sheet.name = s["name"].toString();
        for (const QJsonValue &cell : s["cells"].toArray()) {
            const QJsonArray c = cell.toArray();
            const int row = c[0].toInt();
            const int column = c[1].toInt();
            while (sheet.rows.size() <= row)
                sheet.rows.append(QStringList());
            QStringList &r = sheet.rows[row];
            while (r.size() <= column)
                r.append(QString());
            const int type = c[2].toInt();
            r[column] = type == 1 ? c[3].toString()
                                  : QString(type == 2 ? u'#' : type == 3 ? u'@'
                                                                         : u'?')
                                        + QString::number(c[3].toDouble(), 'g', 15);
        }
        sheets.append(sheet);
    }
    return sheets;
}

// Returns the parsed object even when the script warns; the warning is reported only through
// *error. A failed run parses as an empty object.
QJsonObject streamWithXlrd(const QString &file, const QString &stream, QString *error)
{
    const QByteArray out = runPython({QStringLiteral("stream"), file, stream}, error);
    const QJsonObject result = QJsonDocument::fromJson(out).object();
    if (!result.value("warnings").toString().isEmpty())
        *error = QStringLiteral("xlrd warns about %1: %2").arg(file, result.value("warnings").toString());
    return result;
}

// Reports an empty result as an error only when runPython set none, and a warning from the script
// replaces any earlier message.
QJsonObject dumpWithXlrd(const QString &command, const QString &file, QString *error)
{
    const QByteArray out = runPython({command, file}, error);
    const QJsonObject result = QJsonDocument::fromJson(out).object();
    if (error->isEmpty() && result.isEmpty())
        *error = QStringLiteral("xls_dump.py %1 printed nothing readable for %2").arg(command, file);
    if (!result.value("warnings").toString().isEmpty())
        *error = QStringLiteral("xlrd warns about %1: %2").arg(file, result.value("warnings").toString());
    return result;
}

// Reads every CSV in outDir after the conversion, including any that were already there, keyed by
// the name without ".csv": Data-Sheet1.csv becomes "Data-Sheet1". A CSV that cannot be opened is
// skipped without an error.
QMap<QString, QVector<QStringList>> readWithLibreOffice(const QStringList &files, const QString &outDir,
                                                        const QString &profileDir, QString *error)
{
    // Comma, double quote, UTF-8, from line 1; the last option (-1) writes every sheet to its
    // own file, named <file>-<sheet>.csv.
    const QString filter = QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1");
    if (!runOffice(QStringList{QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"), outDir} + files,
                   profileDir, error))
        return {};
    QMap<QString, QVector<QStringList>> sheets;
    for (const QFileInfo &csv : QDir(outDir).entryInfoList({QStringLiteral("*.csv")}, QDir::Files)) {
        QFile f(csv.filePath());
        if (f.open(QIODevice::ReadOnly))
            sheets.insert(csv.completeBaseName(), parseCsv(QString::fromUtf8(f.readAll())));
    }
    return sheets;
}

// The single-file form forwards to the list form.
bool convertWithLibreOffice(const QString &file, const QString &format, const QString &outDir,
                            const QString &profileDir, QString *error)
{
    return convertWithLibreOffice(QStringList{file}, format, outDir, profileDir, error);
}

// format goes to --convert-to unchanged, and the output lands in outDir.
bool convertWithLibreOffice(const QStringList &files, const QString &format, const QString &outDir,
                            const QString &profileDir, QString *error)
{
    return runOffice(QStringList{QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outDir} + files,
                     profileDir, error);
}

// A Basic macro in the profile's Standard library: opens QM_SOURCE and stores it as an Excel
// 97-2003 workbook at QM_TARGET, encrypted with the password QM_PASSWORD.
static const char *const kEncryptMacro = R"xba(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE script:module PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "module.dtd">
<script:module xmlns:script="http://openoffice.org/2000/script" script:name="Module1" script:language="StarBasic">
Sub SaveEncrypted
  Dim load(0) As New com.sun.star.beans.PropertyValue
  load(0).Name = &quot;Hidden&quot;
  load(0).Value = True
  doc = StarDesktop.loadComponentFromURL(ConvertToURL(Environ(&quot;QM_SOURCE&quot;)), &quot;_blank&quot;, 0, load())
  Dim save(1) As New com.sun.star.beans.PropertyValue
  save(0).Name = &quot;FilterName&quot;
  save(0).Value = &quot;MS Excel 97&quot;
  save(1).Name = &quot;Password&quot;
  save(1).Value = Environ(&quot;QM_PASSWORD&quot;)
  doc.storeToURL(ConvertToURL(Environ(&quot;QM_TARGET&quot;)), save())
  doc.close(True)
End Sub
</script:module>
)xba";

// Writes the macro over the profile's existing Standard/Module1.xba and runs it. The source,
// target and password reach it through the environment, not the command line. Success needs both a
// zero exit status and an existing target file.
bool saveEncryptedWithLibreOffice(const QString &source, const QString &target, const QString &password,
                                  const QString &profileDir, QString *error)
{
    const QString module = profileDir + QStringLiteral("/user/basic/Standard/Module1.xba");
    QFile file(module);
    // The module file must already exist, so the profile has to have been created by an earlier
    // LibreOffice run; a short write also counts as a failure.
    if (!QFile::exists(module) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(kEncryptMacro) != qint64(strlen(kEncryptMacro))) {
        *error = QStringLiteral("cannot write the macro into the LibreOffice profile %1").arg(profileDir);
        return false;
    }
    file.close();
    // This script URL runs SaveEncrypted from the application-level Standard library.
    return runOffice({QStringLiteral("vnd.sun.star.script:Standard.Module1.SaveEncrypted?language=Basic&location=application")},
                     profileDir, error,
                     {QStringLiteral("QM_SOURCE=") + source, QStringLiteral("QM_TARGET=") + target,
                      QStringLiteral("QM_PASSWORD=") + password})
        && QFile::exists(target);
}
