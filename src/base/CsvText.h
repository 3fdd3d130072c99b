#pragma once
// Comma-separated values as RFC 4180 describes them, read and written one way.
//
// Reading: UTF-8 text (a leading byte order mark is dropped), records ending in CRLF or LF,
// fields separated by a comma or a semicolon (whichever the first record uses outside quotes;
// a comma when it uses neither), a field in double quotes holding separators, line breaks and
// doubled quotes. A quote inside an unquoted field, text after a closing quote or a quote left
// open is refused with the line it is on. Blank lines are skipped. Everything is bounded.
//
// Writing: fields are quoted when they hold the separator, a quote, a line break or blanks at
// either end; quotes are doubled; records end in CRLF.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct CsvRecord {
    int line = 0;   // the line the record starts on, counted from 1
    QStringList fields;
};

struct CsvLimits {
    qsizetype maxBytes = 4 * 1024 * 1024;
    int maxRecords = 10000;
    int maxFields = 64;
    int maxFieldChars = 1024;
};

struct CsvTable {
    bool ok = false;
    QChar separator = QLatin1Char(',');
    QList<CsvRecord> records;
    int problemLine = 0;   // the line of the problem (0: the file as a whole)
    QString problem;       // why the text was refused (translated, context CsvText)
};

CsvTable readCsv(const QByteArray &bytes, const CsvLimits &limits = {});

// One field as it stands in a record.
QString csvField(const QString &text, QChar separator = QLatin1Char(','));
// A whole record with its CRLF.
QString csvRecord(const QStringList &fields, QChar separator = QLatin1Char(','));
