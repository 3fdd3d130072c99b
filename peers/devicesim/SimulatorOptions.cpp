/*
 * Turns devicesim's command line into a FleetConfig. One option table drives both the help text
 * and the parsing, and numeric options are range-checked and sorted into fleet-wide keys or
 * per-device overrides. The steps run in a fixed order. Fleet files are parsed first. The
 * generated part (from --count, --base, --search, discovery and the password) then goes through
 * the same fleet parser and lands after their devices. The overrides then apply to every device,
 * and last each --set edits one or all devices, so a --set wins over the options. A password is
 * refused on the command line and comes from a file or the environment.
 */
#include "SimulatorOptions.h"

#include <QCommandLineParser>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace {

// The longest admin password accepted, in bytes, whether it comes from the password file or from
// the environment variable.
constexpr int kMaxPasswordLength = 63;

// A numeric option: the fleet or device key it sets and its range.
struct NumberOption {
    const char *name;
    // The JSON member the value is stored under, either in the generated fleet object or in the
    // overrides that applyDeviceJson later gives each device.
    const char *key;
    // The bounds are inclusive: high is the limit handed to parseDecimal, and low is checked after
    // parsing succeeds.
    uint32_t low;
    uint32_t high;
    bool perDevice;   // set on every device, else on the fleet
    const char *help;
};

// The first entry must stay --count, because addOptions registers it by position ahead of the
// others and its loop then skips it by address.
const NumberOption kNumbers[] = {
    {"count", "count", 1, kMaxFleetSize, false,
     "Generate N devices (1 to 4096), from --base on."},
    {"tcp-port", "tcpPort", 0, 65535, true,
     "TCP port of every device (default 34567; 0: any free one per device)."},
    {"status-port", "statusPort", 1, 65535, true,
     "Upgrade status channel port of every device (default 34560)."},
    {"reboot-ms", "rebootMs", 0, 600000, true, "Silent time of a restart (default 3000)."},
    {"burn-ms", "burnMs", 0, 600000, true, "Time to burn an accepted upgrade (default 2000)."},
    {"idle-timeout-ms", "idleTimeoutMs", 0, 3600000, true,
     "Close a connection not logged in that sends no request for N ms (default 30000; 0: "
     "never)."},
    {"frame-timeout-ms", "frameTimeoutMs", 0, 3600000, true,
     "Close a connection that stays inside one frame for N ms (default 10000; 0: never)."},
    {"link-mbps", "linkMbps", 0, 100000, true,
     "Receive at most N Mbit/s on each connection, like a device's network port (default 0: "
     "unlimited)."},
    {"kdf-ops", "kdfOps", 1, 16, true,
     "Argon2id passes of the users' password keys (default 2)."},
    {"kdf-memory-kib", "kdfMemoryKiB", 8, 1048576, true,
     "Argon2id memory of the users' password keys in KiB (default 19456)."},
    {"search-spread-ms", "searchSpreadMs", 0, 60000, false,
     "Spread the fleet's search answers over N ms (default 100)."},
    {"search-rate", "searchRatePerSecond", 0, 100000, false,
     "Answer at most N searches a second from one address (default 5; 0: all)."},
    {"connection-memory-mib", "connectionMemoryMiB", 1, 4096, false,
     "Memory all connections together may hold: unfinished frames, unsent answers and TLS "
     "sessions (default 64)."},
};

// Both usageText and parseArguments call this on a fresh parser, so the help text and the accepted
// options always match; the registration order is the order of the help.
void addOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Simulates a fleet of devices speaking the Quillmark device protocol."));
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")},
                      QStringLiteral("Show this text.")});
    // Every numeric option takes one value, shown as N in the help.
    auto addNumber = [&](const NumberOption &n) {
        parser.addOption({QLatin1String(n.name), QLatin1String(n.help), QStringLiteral("N")});
    };
    addNumber(kNumbers[0]);   // --count first: it is what most runs give
    parser.addOption({QStringLiteral("base"),
                      QStringLiteral("Address of the first generated device (default 127.0.0.10)."),
                      QStringLiteral("ADDRESS")});
    parser.addOption({QStringLiteral("password-file"),
                      QStringLiteral("The admin password of generated devices is the first line of "
                                     "FILE (default: the environment variable %1, else empty).")
                          .arg(QLatin1String(kPasswordVariable)),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("fleet"),
                      QStringLiteral("Add the devices of a JSON fleet file; may be repeated."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("set"),
                      QStringLiteral("Change device INDEX (0-based, or * for all) by a device "
                                     "object, e.g. --set '2:{\"faults\":{\"slowMs\":3000}}', or by "
                                     "the object in FILE (INDEX:@FILE; @- for standard input), "
                                     "which passwords and keys need; may be repeated."),
                      QStringLiteral("INDEX:JSON")});
    parser.addOption({QStringLiteral("search"),
                      QStringLiteral("UDP search socket (default 127.0.0.1:34569; port 0: any "
                                     "free one)."),
                      QStringLiteral("ADDRESS[:PORT]")});
    // Adds the rest of the table; --count is skipped here because it was added first.
    for (const NumberOption &n : kNumbers)
        if (&n != &kNumbers[0])
            addNumber(n);
    parser.addOption({QStringLiteral("onvif"),
                      QStringLiteral("Every device also speaks ONVIF on its HTTP port (fleet key onvif).")});
    parser.addOption({QStringLiteral("shared-salts"),
                      QStringLiteral("Every device gives a user the same salt, so the fleet derives a "
                                     "user's keys once, and so does a client (fleet key sharedSalts; "
                                     "default: a salt of its own per device and user, as devices do).")});
    parser.addOption({QStringLiteral("discovery"),
                      QStringLiteral("Answer WS-Discovery Probes for the ONVIF devices received here "
                                     "(e.g. 0.0.0.0:3702; default: none)."),
                      QStringLiteral("ADDRESS:PORT")});
    parser.addOption({QStringLiteral("discovery-join"),
                      QStringLiteral("Join the WS-Discovery multicast group on the interface of "
                                     "ADDRESS (inside a network namespace of a test)."),
                      QStringLiteral("ADDRESS")});
    parser.addOption({QStringLiteral("log"),
                      QStringLiteral("Append the log to FILE instead of standard output."),
                      QStringLiteral("FILE")});
    // Gone: a password among the arguments is visible to every user (ps). Known only to say so.
    QCommandLineOption password(QStringLiteral("password"), QString(), QStringLiteral("TEXT"));
    // The option stays registered but hidden, so parse accepts it and parseArguments can refuse it
    // with its own explanation rather than an unknown-option error.
    password.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(password);
}

// Converts to std::string through QString::toStdString, which yields UTF-8.
std::string text(const QString &s)
{
    return s.toStdString();
}

// The first line of a password file, without its line end.
bool readPasswordFile(const QString &path, std::string *password, std::string *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = "--password-file: " + text(path) + " cannot be read";
        return false;
    }
    // Only 4096 bytes are read, because only the first line matters and anything that long already
    // exceeds the limit. The line is cut at its first '\n' and a trailing '\r' is dropped, so
    // "secret\r\nmore" gives "secret".
    QByteArray line = file.read(4096);
    const qsizetype end = line.indexOf('\n');
    if (end >= 0)
        line.truncate(end);
    if (line.endsWith('\r'))
        line.chop(1);
    // The limit is checked after trimming. A file without a line end uses its whole content, and
    // an empty file gives an empty password, which is accepted.
    if (line.size() > kMaxPasswordLength) {
        *error = "--password-file: the password is longer than "
               + std::to_string(kMaxPasswordLength) + " bytes";
        return false;
    }
    *password = line.toStdString();
    return true;
}

// The members that hold a secret: users' and DDNS passwords, the WiFi key.
bool holdsSecret(const QJsonValue &value)
{
    // Walks arrays and objects to any depth. A member named "password" or "key" counts only when
    // its value is a non-empty string, so {"password":""} and {"key":5} are not secrets.
    if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            if (holdsSecret(item))
                return true;
        return false;
    }
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if ((it.key() == QLatin1String("password") || it.key() == QLatin1String("key"))
            && !it.value().toString().isEmpty())
            return true;
        // Every member's value is searched too, including a "password" or "key" member that was
        // not a non-empty string.
        if (holdsSecret(it.value()))
            return true;
    }
    return false;
}

// The object of one --set: its JSON text, or "@FILE" for the file's text ("@-": standard input,
// read once). Inline JSON holding a secret is refused: arguments are visible to every user (ps).
bool setObject(const std::string &which, const std::string &argument, bool *stdinTaken,
               QJsonObject *object, std::string *error)
{
    // Input from a file or standard input is capped at 16 MiB. Reading one byte past the cap tells
    // input exactly at the cap apart from larger input.
    constexpr qint64 kMaxSetBytes = 16 * 1024 * 1024;
    QByteArray json;
    const bool fromFile = !argument.empty() && argument[0] == '@';
    if (fromFile) {
        const std::string path = argument.substr(1);
        QFile file;
        bool opened = false;
        // The same flag is passed to every --set of one parse, because standard input can be read
        // only once; a second @- is an error rather than an empty object.
        if (path == "-") {
            if (*stdinTaken) {
                *error = "--set " + which + ": standard input (@-) was already read by another --set";
                return false;
            }
            *stdinTaken = true;
            opened = file.open(stdin, QIODevice::ReadOnly);
        } else {
            file.setFileName(QString::fromStdString(path));
            opened = file.open(QIODevice::ReadOnly);
        }
        if (!opened) {
            *error = "--set " + which + ": " + path + " cannot be read";
            return false;
        }
        json = file.read(kMaxSetBytes + 1);
        if (json.size() > kMaxSetBytes) {
            *error = "--set " + which + ": " + path + " is larger than 16 MiB";
            return false;
        }
    } else {
        // Inline JSON is the text after the first colon, exactly as given.
        json = QByteArray::fromStdString(argument);
    }
    QJsonParseError pe{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    // A syntax error gives a null document, which is not an object, so bad syntax and valid arrays
    // or scalars all end in this one message.
    if (!doc.isObject()) {
        *error = "--set " + which + ": not a JSON object";
        return false;
    }
    // Only inline text is checked for secrets; an object from a file or from standard input may
    // carry passwords and keys.
    if (!fromFile && holdsSecret(doc.object())) {
        *error = "--set " + which + ": a password or key among the arguments is visible to every "
                                    "user of this machine; give the object in a file (--set "
               + which
               + ":@FILE) or on standard input (--set " + which + ":@-)";
        return false;
    }
    *object = doc.object();
    return true;
}

}   // namespace

std::string usageText()
{
    QCommandLineParser parser;
    addOptions(parser);
    // The parser's first line names the program as it was started; keep it plain.
    QString help = parser.helpText();
    // Everything before the first newline (the parser's usage line, naming the program as started)
    // is replaced; mid keeps that newline, so the options follow directly.
    const qsizetype lineEnd = help.indexOf(QLatin1Char('\n'));
    help = QStringLiteral("Usage: devicesim [options]") + help.mid(lineEnd);
    return text(help);
}

bool parseArguments(const std::vector<std::string> &args, FleetConfig *config, bool *help,
                    std::string *error)
{
    *help = false;
    QCommandLineParser parser;
    addOptions(parser);
    // The parser expects a program name first and args lacks one, so a fixed name is prepended.
    // Each argument is decoded from the local 8-bit encoding.
    QStringList list{QStringLiteral("devicesim")};
    for (const std::string &a : args)
        list << QString::fromLocal8Bit(a.data(), qsizetype(a.size()));
    // Unknown options and options missing their value fail here, and the parser's own message is
    // passed on.
    if (!parser.parse(list)) {
        *error = text(parser.errorText());
        return false;
    }
    // --help returns before any value is checked, so it succeeds even beside bad values.
    if (parser.isSet(QStringLiteral("help"))) {
        *help = true;
        return true;
    }
    // The program takes no positional arguments; the first one found is named in the error.
    if (!parser.positionalArguments().isEmpty()) {
        *error = "unexpected argument '" + text(parser.positionalArguments().first()) + "'";
        return false;
    }
    if (parser.isSet(QStringLiteral("password"))) {
        *error = "--password: a password among the arguments is visible to every user of this "
                 "machine; use --password-file FILE or the environment variable "
               + std::string(kPasswordVariable);
        return false;
    }

    QJsonObject generated;   // what --count and the fleet-wide options ask for
    QJsonObject overrides;   // per-device options applied to every device
    // Each numeric option that is set goes to overrides or to generated according to perDevice.
    // For example, --tcp-port 0 becomes {"tcpPort":0} in overrides and --count 5 becomes
    // {"count":5} in generated. Every high bound fits in an int.
    for (const NumberOption &n : kNumbers) {
        const QString name = QLatin1String(n.name);
        if (!parser.isSet(name))
            continue;
        const std::string value = text(parser.value(name));
        uint32_t number = 0;
        if (!parseDecimal(value, n.high, &number) || number < n.low) {
            *error = "--" + std::string(n.name) + ": '" + value + "' is not a whole number from "
                   + std::to_string(n.low) + " to " + std::to_string(n.high);
            return false;
        }
        (n.perDevice ? overrides : generated)[QLatin1String(n.key)] = int(number);
    }
    // --base, --search and the discovery options are parsed here only to give a clear message; the
    // text itself is stored, and the fleet parser reads it again.
    if (parser.isSet(QStringLiteral("base"))) {
        const std::string base = text(parser.value(QStringLiteral("base")));
        uint32_t address = 0;
        if (!parseIpv4(base, &address)) {
            *error = "--base: '" + base + "' is not an address (four numbers 0-255)";
            return false;
        }
        generated[QLatin1String("base")] = QString::fromStdString(base);
    }
    if (parser.isSet(QStringLiteral("search"))) {
        const std::string search = text(parser.value(QStringLiteral("search")));
        uint32_t address = 0;
        uint16_t port = 0;
        if (!parseEndpoint(search, &address, &port)) {
            *error = "--search: '" + search + "' is not ADDRESS or ADDRESS:PORT (four numbers "
                                              "0-255, a port 0-65535)";
            return false;
        }
        generated[QLatin1String("search")] = QString::fromStdString(search);
    }
    if (parser.isSet(QStringLiteral("onvif")))
        overrides[QLatin1String("onvif")] = true;
    if (parser.isSet(QStringLiteral("shared-salts")))
        overrides[QLatin1String("sharedSalts")] = true;
    if (parser.isSet(QStringLiteral("discovery"))) {
        const std::string discovery = text(parser.value(QStringLiteral("discovery")));
        uint32_t address = 0;
        uint16_t port = 0;
        // Unlike --search, discovery requires a port, and that port must not be 0.
        if (!parseEndpoint(discovery, &address, &port) || port == 0) {
            *error = "--discovery: '" + discovery + "' is not ADDRESS:PORT";
            return false;
        }
        generated[QLatin1String("discovery")] = QString::fromStdString(discovery);
    }
    if (parser.isSet(QStringLiteral("discovery-join"))) {
        const std::string join = text(parser.value(QStringLiteral("discovery-join")));
        uint32_t address = 0;
        if (!parseIpv4(join, &address)) {
            *error = "--discovery-join: '" + join + "' is not an address";
            return false;
        }
        generated[QLatin1String("discoveryJoin")] = QString::fromStdString(join);
    }
    // The file takes precedence over the environment variable. When the variable is unset the
    // password is empty. A value from the environment gets the same length limit but no line
    // trimming.
    std::string password;
    if (parser.isSet(QStringLiteral("password-file"))) {
        if (!readPasswordFile(parser.value(QStringLiteral("password-file")), &password, error))
            return false;
    } else {
        password = qgetenv(kPasswordVariable).toStdString();
        if (password.size() > size_t(kMaxPasswordLength)) {
            *error = std::string(kPasswordVariable) + ": the password is longer than "
                   + std::to_string(kMaxPasswordLength) + " bytes";
            return false;
        }
    }
    // The password is always stored in generated, even when it is empty.
    generated[QLatin1String("password")] = QString::fromStdString(password);

    // Fleet files are parsed in the order given, each adding its devices to config. Only the first
    // 16 MiB of a file are read.
    for (const QString &path : parser.values(QStringLiteral("fleet"))) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = "--fleet: " + text(path) + " cannot be read";
            return false;
        }
        std::string e;
        if (!parseFleetJson(file.read(16 * 1024 * 1024), config, &e)) {
            *error = "--fleet: " + text(path) + ": " + e;
            return false;
        }
    }
    // The generated part goes after the files' devices; it shares the file's parser.
    if (!generated.contains(QLatin1String("count")))
        generated.remove(QLatin1String("base"));
    std::string e;
    // The generated object is serialized and parsed like a fleet file. It always holds the
    // password and may hold search and discovery, so this step runs even without --count.
    if (!parseFleetJson(QJsonDocument(generated).toJson(), config, &e)) {
        *error = e;
        return false;
    }
    // This runs after both fleet-parsing steps, so --log replaces any log path they left.
    if (parser.isSet(QStringLiteral("log")))
        config->logPath = text(parser.value(QStringLiteral("log")));
    // Overrides reach every device, including those from fleet files, because this runs only after
    // all devices exist; --onvif, for example, turns onvif on in each one.
    for (DeviceSpec &d : config->devices) {
        if (!applyDeviceJson(overrides, &d, &e)) {
            *error = e;
            return false;
        }
    }
    bool stdinTaken = false;
    // --set values apply in the order given, so a later one sees and can change what an earlier
    // one set.
    for (const QString &set : parser.values(QStringLiteral("set"))) {
        const std::string value = text(set);
        // The split is at the first colon, because the JSON itself may contain colons:
        // "2:{\"a\":1}" gives the index "2".
        const size_t colon = value.find(':');
        if (colon == std::string::npos) {
            *error = "--set: '" + value + "' is not INDEX:JSON";
            return false;
        }
        const std::string which = value.substr(0, colon);
        QJsonObject object;
        if (!setObject(which, value.substr(colon + 1), &stdinTaken, &object, error))
            return false;
        const bool all = which == "*";
        uint32_t index = 0;
        // The index is 0-based and must be below the device count. A non-number or out-of-range
        // index gives the same error, and "*" selects every device.
        if (!all && (!parseDecimal(which, kMaxFleetSize, &index) || index >= config->devices.size())) {
            *error = "--set " + which + ": no such device";
            return false;
        }
        for (size_t i = 0; i < config->devices.size(); ++i) {
            if ((all || i == index) && !applyDeviceJson(object, &config->devices[i], &e)) {
                *error = "--set " + which + ": " + e;
                return false;
            }
        }
    }
    return true;
}
