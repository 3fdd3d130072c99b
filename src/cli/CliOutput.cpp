#include "cli/CliOutput.h"

#include "base/PosixFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>

#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace {

const QString kErrors = QStringLiteral("errors");
const QString kWarnings = QStringLiteral("warnings");
const QString kText = QStringLiteral("text");
const QString kEvent = QStringLiteral("event");

struct Report {
    std::mutex mutex;
    bool json = false;
    JsonForm form = JsonForm::Document;
    QString command;
    int fd = STDOUT_FILENO;   // where JSON goes
    QJsonObject fields;
    QMap<QString, QJsonArray> lists;   // items, "text", "errors" and "warnings"
};

Report &report()
{
    static Report r;
    return r;
}

void writePlain(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// With the report's mutex held.
void printJsonLine(Report &r, const QJsonObject &object)
{
    writeFully(r.fd, QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
}

// A list element in JSON mode, with the report's mutex held: kept for the document, or in the
// Lines form printed at once as {"event": event, ...} (messages are kept for the last line too).
void addToList(Report &r, const QString &list, const QString &event, const QJsonValue &value)
{
    if (r.form == JsonForm::Document || list == kErrors || list == kWarnings)
        r.lists[list].append(value);
    if (r.form != JsonForm::Lines)
        return;
    QJsonObject line = value.isObject() ? value.toObject() : QJsonObject{{kText, value}};
    line.insert(kEvent, event);
    printJsonLine(r, line);
}

// Each non-empty line of text an element of list, with the report's mutex held.
void addLines(Report &r, const QString &list, const QString &event, const QString &text)
{
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        addToList(r, list, event, line);
}

// In plain mode prints plainText (when there is one) on standard output and returns true; false
// in JSON mode. With the report's mutex held.
bool printedPlain(Report &r, const QString &plainText)
{
    if (r.json)
        return false;
    if (!plainText.isEmpty())
        writePlain(stdout, plainText);
    return true;
}

// Plain: the text on stream. JSON: each non-empty line of it an element of list.
void message(FILE *stream, const QString &list, const QString &event, const QString &text)
{
    Report &r = report();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.json)
        return writePlain(stream, text);
    addLines(r, list, event, text);
}

}   // namespace

bool asksForJson(const QStringList &args)
{
    for (const QString &arg : args) {
        if (arg == QLatin1String("--"))
            return false;
        if (arg == QLatin1String("--json"))
            return true;
    }
    return false;
}

void beginReport(const QString &command, bool json, JsonForm form)
{
    Report &r = report();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.command = command;
    r.json = json;
    r.form = form;
    r.fields = QJsonObject();
    r.lists.clear();
    if (json && r.fd == STDOUT_FILENO) {
        const int taken = takeStandardOutput();
        if (taken >= 0)
            r.fd = taken;
    }
}

bool jsonOutput()
{
    Report &r = report();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.json;
}

JsonForm jsonForm()
{
    Report &r = report();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.form;
}

void reportField(const QString &name, const QJsonValue &value, const QString &plainText)
{
    Report &r = report();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!printedPlain(r, plainText))
        r.fields.insert(name, value);
}

void reportItem(const QString &list, const QJsonObject &item, const QString &plainText)
{
    Report &r = report();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!printedPlain(r, plainText))
        addToList(r, list, list, item);
}

void reportOutcome(const QString &name, bool ok, const QString &text, std::optional<int> code)
{
    QJsonObject outcome{{QStringLiteral("ok"), ok}, {QStringLiteral("text"), text}};
    if (code)
        outcome.insert(QStringLiteral("code"), *code);
    reportField(name, outcome, text + QLatin1Char('\n'));
    if (!ok)
        reportFailure(text);
}

void reportFailure(const QString &text)
{
    Report &r = report();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.json)
        addLines(r, kErrors, QStringLiteral("error"), text);
}

void cliOut(const QString &text)
{
    message(stdout, kText, kText, text);
}

void cliErr(const QString &text)
{
    message(stderr, kErrors, QStringLiteral("error"), text);
}

void cliWarn(const QString &text)
{
    message(stderr, kWarnings, QStringLiteral("warning"), text);
}

int finishReport(int exitCode)
{
    Report &r = report();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.json)
        return exitCode;
    QJsonObject document = r.fields;
    for (auto list = r.lists.cbegin(); list != r.lists.cend(); ++list)
        document.insert(list.key(), list.value());
    document.insert(QStringLiteral("command"), r.command);
    document.insert(QStringLiteral("exit"), exitCode);
    document.insert(kErrors, r.lists.value(kErrors));
    document.insert(kWarnings, r.lists.value(kWarnings));
    if (r.form == JsonForm::Lines) {
        document.insert(kEvent, QStringLiteral("end"));
        printJsonLine(r, document);
    } else {
        writeFully(r.fd, QJsonDocument(document).toJson(QJsonDocument::Indented));
    }
    return exitCode;
}
