/*
 * Turns the command line into ServerOptions. Qt's parser collects the options, then each value is
 * checked in turn, and the first bad one ends parsing with a message in *error. Numbers go through
 * parseNumber with a fixed range. Fault options are PATH=VALUE pairs merged into one PathFaults
 * per served path, so several faults can apply to the same path. faultsFor then gives the handlers
 * a path's faults, or all of them off.
 */
#include "ServerOptions.h"

#include <QCommandLineParser>
#include <QHostAddress>

namespace {

// These are the only paths a fault option may name; any other path is refused.
const QStringList kPaths = {QStringLiteral("/list"), QStringLiteral("/download")};

bool parseNumber(const QString &text, long long low, long long high, long long *value)
{
    bool ok = false;
    const long long v = text.toLongLong(&ok);
    // toLongLong alone would take a sign such as +5, so requiring a leading digit refuses it. !ok
    // is tested first, so front() is never reached on empty text. Example: "0" with the range 1 to
    // 1024 fails on v < low.
    if (!ok || text.isEmpty() || !text.front().isDigit() || v < low || v > high)
        return false;
    *value = v;
    return true;
}

// "PATH=NUMBER" for one of the served paths.
bool parsePathValue(const QString &text, long long low, long long high, std::string *path,
                    long long *value)
{
    // Splits at the first '=': "/download=503" gives path /download and 503, while "/list=5=6"
    // fails because "5=6" is not a number.
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0 || !kPaths.contains(text.left(eq)))
        return false;
    *path = text.left(eq).toStdString();
    return parseNumber(text.mid(eq + 1), low, high, value);
}

}   // namespace

const PathFaults &ServerOptions::faultsFor(const std::string &path) const
{
    // Paths without faults get this default PathFaults, with every fault off. Because it is
    // static, the reference stays valid after the call.
    static const PathFaults none;
    const auto it = faults.find(path);
    return it == faults.end() ? none : it->second;
}

bool parseServerOptions(const QStringList &arguments, ServerOptions *options, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serves firmware to Quillmark's online upgrade."));
    const QCommandLineOption folder(QStringLiteral("folder"), QStringLiteral("Folder with catalogue.json and the files."), QStringLiteral("DIR"));
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("Address and port to listen on; port 0 picks a free one."), QStringLiteral("ADDRESS:PORT"), QStringLiteral("127.0.0.1:8083"));
    const QCommandLineOption threads(QStringLiteral("threads"), QStringLiteral("Requests served at once (1 to 1024)."), QStringLiteral("N"), QStringLiteral("128"));
    const QCommandLineOption requestTime(QStringLiteral("request-time"), QStringLiteral("A request must arrive whole within MS of its connection (100 to 600000)."), QStringLiteral("MS"), QStringLiteral("10000"));
    const QCommandLineOption perAddress(QStringLiteral("connections-per-address"), QStringLiteral("Open connections one client address may hold (1 to 4096)."), QStringLiteral("N"), QStringLiteral("16"));
    const QCommandLineOption capture(QStringLiteral("capture"), QStringLiteral("Append every request as a JSON line to FILE."), QStringLiteral("FILE"));
    const QCommandLineOption log(QStringLiteral("log"), QStringLiteral("Append one line per answer to FILE (default: standard error)."), QStringLiteral("FILE"));
    const QCommandLineOption status(QStringLiteral("status"), QStringLiteral("Answer PATH with status CODE and no body."), QStringLiteral("PATH=CODE"));
    const QCommandLineOption noLength(QStringLiteral("no-length"), QStringLiteral("Answer PATH without Content-Length."), QStringLiteral("PATH"));
    const QCommandLineOption cut(QStringLiteral("cut"), QStringLiteral("Close PATH's body after BYTES bytes."), QStringLiteral("PATH=BYTES"));
    const QCommandLineOption announce(QStringLiteral("announce"), QStringLiteral("Announce BYTES as PATH's Content-Length, whatever the body."), QStringLiteral("PATH=BYTES"));
    const QCommandLineOption slow(QStringLiteral("slow"), QStringLiteral("Wait MS before each piece of PATH's body."), QStringLiteral("PATH=MS"));
    const QCommandLineOption delay(QStringLiteral("delay"), QStringLiteral("Wait MS before answering PATH."), QStringLiteral("PATH=MS"));
    const QCommandLineOption answerSize(QStringLiteral("answer-size"), QStringLiteral("Pad version answers to exactly N bytes."), QStringLiteral("N"));
    const QCommandLineOption answerFileName(QStringLiteral("answer-file-name"), QStringLiteral("FileName given in version answers."), QStringLiteral("NAME"));
    const QCommandLineOption omit(QStringLiteral("omit"), QStringLiteral("Leave member NAME out of version answers."), QStringLiteral("NAME"));
    const QCommandLineOption brokenJson(QStringLiteral("broken-json"), QStringLiteral("Version answers lose their closing brace."));
    parser.addOptions({folder, listen, threads, requestTime, perAddress, capture, log, status, noLength, cut, announce, slow, delay,
                       answerSize, answerFileName, omit, brokenJson});
    parser.addHelpOption();
    // Unknown options and missing values fail here with Qt's own message.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return false;
    }
    // Help also ends with false; *error then holds the help text for the caller to show.
    if (parser.isSet(QStringLiteral("help"))) {
        *error = parser.helpText();
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first());
        return false;
    }
    if (!parser.isSet(folder)) {
        *error = QStringLiteral("--folder is required");
        return false;
    }
    // The folder is copied as given; whether it exists is not checked here.
    options->folder = parser.value(folder).toStdString();

    const QString listenText = parser.value(listen);
    const qsizetype colon = listenText.lastIndexOf(QLatin1Char(':'));
    long long number = 0;
    QHostAddress address;
    if (colon < 0 || !address.setAddress(listenText.left(colon))
        || address.protocol() != QAbstractSocket::IPv4Protocol
        || !parseNumber(listenText.mid(colon + 1), 0, 65535, &number)) {
        *error = QStringLiteral("--listen needs IPV4ADDRESS:PORT, not '%1'").arg(listenText);
        return false;
    }
    // The address is stored as QHostAddress prints it, not as typed.
    options->host = address.toString().toStdString();
    options->port = int(number);
    if (!parseNumber(parser.value(threads), 1, 1024, &number)) {
        *error = QStringLiteral("--threads needs a number from 1 to 1024");
        return false;
    }
    options->threads = int(number);
    if (!parseNumber(parser.value(requestTime), 100, 600000, &number)) {
        *error = QStringLiteral("--request-time needs a number of milliseconds from 100 to 600000");
        return false;
    }
    options->requestTimeMs = int(number);
    if (!parseNumber(parser.value(perAddress), 1, 4096, &number)) {
        *error = QStringLiteral("--connections-per-address needs a number from 1 to 4096");
        return false;
    }
    options->connectionsPerAddress = int(number);
    // Empty values mean no capture and standard error, as RequestRecorder::open takes them.
    options->capturePath = parser.value(capture).toStdString();
    options->logPath = parser.value(log).toStdString();

    std::string path;
    // operator[] creates a path's PathFaults on first use, and a repeated option for the same path
    // keeps the last value. 200 is refused, as is anything outside 100 to 599.
    for (const QString &v : parser.values(status)) {
        if (!parsePathValue(v, 100, 599, &path, &number) || number == 200) {
            *error = QStringLiteral("--status needs /list=CODE or /download=CODE (100 to 599, not 200)");
            return false;
        }
        options->faults[path].status = int(number);
    }
    for (const QString &v : parser.values(noLength)) {
        // --no-length takes a bare path, without a value.
        if (!kPaths.contains(v)) {
            *error = QStringLiteral("--no-length needs /list or /download");
            return false;
        }
        options->faults[v.toStdString()].noLength = true;
    }
    for (const QString &v : parser.values(cut)) {
        // 0 is allowed: sendBody then announces the full size but sends no body byte. 2^50 bounds
        // every byte count.
        if (!parsePathValue(v, 0, 1LL << 50, &path, &number)) {
            *error = QStringLiteral("--cut needs PATH=BYTES");
            return false;
        }
        options->faults[path].cutAfter = number;
    }
    for (const QString &v : parser.values(announce)) {
        // Starts at 1 because sendBody treats announced as on only when it is above zero.
        if (!parsePathValue(v, 1, 1LL << 50, &path, &number)) {
            *error = QStringLiteral("--announce needs PATH=BYTES (1 to 2^50)");
            return false;
        }
        options->faults[path].announced = number;
    }
    // Each wait is 1 ms to 10 minutes; 0 would mean off, so it cannot be asked for.
    for (const QString &v : parser.values(slow)) {
        if (!parsePathValue(v, 1, 600000, &path, &number)) {
            *error = QStringLiteral("--slow needs PATH=MS (1 to 600000)");
            return false;
        }
        options->faults[path].slowMs = int(number);
    }
    for (const QString &v : parser.values(delay)) {
        if (!parsePathValue(v, 1, 600000, &path, &number)) {
            *error = QStringLiteral("--delay needs PATH=MS (1 to 600000)");
            return false;
        }
        options->faults[path].delayMs = int(number);
    }
    // Checked only when given, so the default 0 (off) stays otherwise; the top is 1 << 24 bytes.
    if (parser.isSet(answerSize)) {
        if (!parseNumber(parser.value(answerSize), 1, 1 << 24, &number)) {
            *error = QStringLiteral("--answer-size needs a number of bytes");
            return false;
        }
        options->answerSize = long(number);
    }
    options->answerFileName = parser.value(answerFileName).toStdString();
    // value() is empty both when the option is absent and when it is given empty, so isSet tells
    // the two apart.
    if (parser.isSet(answerFileName) && options->answerFileName.empty()) {
        *error = QStringLiteral("--answer-file-name needs a name");
        return false;
    }
    // These are the member names versionAnswer writes; an unknown name is refused rather than
    // ignored.
    static const QStringList kMembers = {"FileName", "DevID", "Date", "FileSize", "FileLevel", "ChangeLog"};
    for (const QString &v : parser.values(omit)) {
        if (!kMembers.contains(v)) {
            *error = QStringLiteral("--omit needs one of %1").arg(kMembers.join(QStringLiteral(", ")));
            return false;
        }
        options->omitted.insert(v.toStdString());
    }
    options->brokenJson = parser.isSet(brokenJson);
    return true;
}
