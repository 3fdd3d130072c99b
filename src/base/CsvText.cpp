/*
 * Parses CSV bytes into records in one pass over UTF-8 text, choosing ',' or ';' from the first
 * record, and refuses the whole file with the line of the first problem when a size limit or a
 * quoting rule is broken. The writing side quotes single fields when needed and joins them into
 * CRLF-terminated records, a form readCsv reads back.
 */
#include "base/CsvText.h"

#include <QCoreApplication>
#include <QStringDecoder>

namespace {

// Messages use the "CsvText" translation context, matching the QT_TRANSLATE_NOOP markers below.
QString text(const char *source)
{
    return QCoreApplication::translate("CsvText", source);
}

// The separator of the first record: the one of ',' and ';' it uses more often outside quotes.
QChar separatorOf(const QString &content)
{
    int commas = 0, semicolons = 0;
    bool quoted = false;
    for (const QChar c : content) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
            break;
        else if (!quoted && c == QLatin1Char(','))
            ++commas;
        else if (!quoted && c == QLatin1Char(';'))
            ++semicolons;
    }
    // A tie goes to the comma: "a;b,c" counts one of each and yields ','.
    return semicolons > commas ? QLatin1Char(';') : QLatin1Char(',');
}

bool isBlank(const CsvRecord &record)
{
    // An empty or whitespace-only line parses as one empty field and is dropped.
    return record.fields.size() == 1 && record.fields.first().trimmed().isEmpty();
}

}   // namespace

CsvTable readCsv(const QByteArray &bytes, const CsvLimits &limits)
{
    CsvTable table;
    // A refused table holds no records; a problemLine of 0 means the problem is not tied to one
    // line.
    auto refuse = [&table](int line, const QString &why) {
        table.problemLine = line;
        table.problem = why;
        table.records.clear();
        return table;
    };
    if (bytes.size() > limits.maxBytes)
        return refuse(0, text(QT_TRANSLATE_NOOP("CsvText", "the file is larger than %1 bytes")).arg(limits.maxBytes));
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString content = decoder(body);
    if (decoder.hasError()) {
        // The line of the first byte that is not UTF-8: decode line by line until one fails.
        int line = 1;
        for (const QByteArray &piece : body.split('\n')) {
            QStringDecoder lineDecoder(QStringDecoder::Utf8);
            const QString decoded = lineDecoder(piece);
            if (lineDecoder.hasError())
                return refuse(line, text(QT_TRANSLATE_NOOP("CsvText", "the text is not UTF-8")));
            ++line;
        }
        return refuse(0, text(QT_TRANSLATE_NOOP("CsvText", "the text is not UTF-8")));
    }
    table.separator = separatorOf(content);

    int line = 1;
    CsvRecord record;
    record.line = 1;
    QString field;
    bool fieldQuoted = false;   // the field began with a quote
    bool inQuotes = false;      // inside the quotes of a quoted field
    bool afterQuote = false;    // the quoted field's closing quote has been read
    int quoteLine = 0;

    auto endField = [&]() -> bool {
        // Refuses only when the record already holds maxFields, so exactly maxFields fields are
        // allowed.
        if (record.fields.size() >= limits.maxFields)
            return false;
        record.fields.append(field);
        field.clear();
        fieldQuoted = inQuotes = afterQuote = false;
        return true;
    };
    auto endRecord = [&]() -> bool {
        if (!isBlank(record)) {
            if (table.records.size() >= limits.maxRecords)
                return false;
            table.records.append(record);
        }
        record = CsvRecord();
        return true;
    };

    const qsizetype length = content.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = content.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote stands for one quote character; a single one
                // closes the field.
                if (i + 1 < length && content.at(i + 1) == QLatin1Char('"')) {
                    field.append(c);
                    ++i;
                } else {
                    inQuotes = false;
                    afterQuote = true;
                }
                continue;
            }
            // A newline inside quotes stays in the field and counts toward line numbers, but
            // record.line keeps the line the record began on.
            if (c == QLatin1Char('\n'))
                ++line;
            field.append(c);
            if (field.size() > limits.maxFieldChars)
                return refuse(line, text(QT_TRANSLATE_NOOP("CsvText", "a field is longer than %1 characters")).arg(limits.maxFieldChars));
            continue;
        }
        const bool lineEnd = c == QLatin1Char('\n')
                          || (c == QLatin1Char('\r') && i + 1 < length && content.at(i + 1) == QLatin1Char('\n'));
        if (c == table.separator || lineEnd) {
            if (!endField())
                return refuse(record.line, text(QT_TRANSLATE_NOOP("CsvText", "a line has more than %1 fields")).arg(limits.maxFields));
            if (lineEnd) {
                if (c == QLatin1Char('\r'))
                    ++i;
                if (!endRecord())
                    return refuse(line, text(QT_TRANSLATE_NOOP("CsvText", "the file has more than %1 lines")).arg(limits.maxRecords));
                ++line;
                record.line = line;
            }
            continue;
        }
        // After a closing quote only a separator or a line end may follow: "a"b is refused.
        if (afterQuote)
            return refuse(line, text(QT_TRANSLATE_NOOP("CsvText", "text after the closing quote of a field")));
        if (c == QLatin1Char('"')) {
            // A quote may only open a field; one in the middle of an unquoted field, as in a"b, is
            // refused.
            if (!field.isEmpty() || fieldQuoted)
                return refuse(line, text(QT_TRANSLATE_NOOP("CsvText", "a quote inside a field that does not begin with one")));
            fieldQuoted = inQuotes = true;
            quoteLine = line;
            continue;
        }
        if (c == QLatin1Char('\r'))
            return refuse(line, text(QT_TRANSLATE_NOOP("CsvText", "a carriage return outside quotes that does not end the line")));
        field.append(c);
        if (field.size() > limits.maxFieldChars)
            return refuse(line, text(QT_TRANSLATE_NOOP("CsvText", "a field is longer than %1 characters")).arg(limits.maxFieldChars));
    }
    if (inQuotes)
        return refuse(quoteLine, text(QT_TRANSLATE_NOOP("CsvText", "a quote is left open")));
    // Flushes a last record that has no line end; fieldQuoted keeps a final "" field, and a
    // non-empty record.fields keeps a trailing empty field after a separator.
    if (!field.isEmpty() || fieldQuoted || !record.fields.isEmpty()) {
        if (!endField())
            return refuse(record.line, text(QT_TRANSLATE_NOOP("CsvText", "a line has more than %1 fields")).arg(limits.maxFields));
        if (!endRecord())
            return refuse(line, text(QT_TRANSLATE_NOOP("CsvText", "the file has more than %1 lines")).arg(limits.maxRecords));
    }
    table.ok = true;
    return table;
}

QString csvField(const QString &value, QChar separator)
{
    // Leading or trailing whitespace also forces quotes; example: say "hi" becomes "say ""hi""".
    const bool quote = value.contains(separator) || value.contains(QLatin1Char('"'))
                    || value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))
                    || (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
    if (!quote)
        return value;
    QString quoted = value;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvRecord(const QStringList &fields, QChar separator)
{
    QStringList out;
    out.reserve(fields.size());
    for (const QString &field : fields)
        out.append(csvField(field, separator));
    // Each record ends with CRLF, which readCsv treats as one line end.
    return out.join(separator) + QLatin1String("\r\n");
}
