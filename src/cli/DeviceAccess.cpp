/*
 * Builds the shared frame of the device commands: read an address, port and user, take the
 * password from the environment or standard input, fill a DEV_INFO record, log in, report the
 * outcome and hand the logged-in record to the command's action. runLoggedIn parses ADDR PORT USER
 * and passes on to runLoggedInAt, which commands with their own command line call directly.
 * readDevicePassword and deviceRecordFor are its two filling steps. The password is zeroed in the
 * byte buffer and in the record as soon as each is no longer needed, so action never receives it.
 */
#include "cli/DeviceAccess.h"

#include "base/InputText.h"
#include "base/LocalText.h"
#include "cli/CliCommand.h"
#include "cli/ReportFields.h"
#include "cli/TerminalPassword.h"
#include "devices/sdk/DeviceSdk.h"
#include "devices/session/LoginLogout.h"
#include "devices/session/LoginMessages.h"

#include <QCoreApplication>
#include <QJsonObject>

const char kPasswordNotes[] =
    "The password comes from the environment variable QUILLMARK_PASSWORD or else from the first\n"
    "line of standard input; at a terminal it is asked for after \"Password:\" and not shown.\n"
    "It is never taken from the command line, where other users could read it.";

namespace {

// Longer than any password field: a longer line is refused as too long, not cut.
constexpr qsizetype kMaxPasswordLine = 1024;

// True when bytes fits in a char field of N bytes with room left for a terminating zero: a 32-byte
// field takes at most 31 bytes.
template <size_t N>
bool fits(const char (&)[N], const QByteArray &bytes)
{
    return bytes.size() < qsizetype(N);
}

bool readPassword(QByteArray *password)
{
    // The test is isNull, not isEmpty: a variable that is set but empty is still taken as the
    // password, and standard input is not read.
    const QByteArray fromEnvironment = qgetenv("QUILLMARK_PASSWORD");
    if (!fromEnvironment.isNull()) {
        *password = fromEnvironment;
        return true;
    }
    return readPasswordLine(password, kMaxPasswordLine);
}

// The member "device" is reported on both paths. On failure it holds only address, port and user,
// and the outcome names the device as ADDR:PORT with the refusal code. On success the members read
// from the device are merged in, replacing any with the same key.
bool loginAndReport(DEV_INFO &record)
{
    const QString login = QStringLiteral("login");
    QJsonObject device{{QStringLiteral("address"), QString::fromLocal8Bit(record.szIP)},
                       {QStringLiteral("port"), record.nPort},
                       {QStringLiteral("user"), fromLocalText(record.szUserName)}};
    int error = 0;
    if (!loginDevice(record, &error)) {
        reportField(QStringLiteral("device"), device);
        reportOutcome(login, false,
                      loginRefusalText(error, QStringLiteral("%1:%2").arg(QString::fromLocal8Bit(record.szIP)).arg(record.nPort)),
                      error);
        return false;
    }
    const QJsonObject read = loggedInDeviceJson(record);
    for (auto member = read.begin(); member != read.end(); ++member)
        device.insert(member.key(), member.value());
    reportField(QStringLiteral("device"), device);
    reportOutcome(login, true, QCoreApplication::translate("LeftWidget", "Login Success"));
    return true;
}

}   // namespace

bool readDevicePassword(const CommandLine &line, QByteArray *password)
{
    if (!readPassword(password)) {
        line.usageError(QStringLiteral("the password cannot be read from standard input"));
        return false;
    }
    return true;
}

bool deviceRecordFor(const CommandLine &line, Ipv4Word address, uint16_t port, const QString &user,
                     const QString &userWhat, const QByteArray &password, DEV_INFO *record)
{
    *record = DEV_INFO{};
    // Both lengths are checked before anything is copied, so a refused user or password leaves the
    // record all zero.
    const QByteArray userBytes = user.toLocal8Bit();
    if (!fits(record->szUserName, userBytes)) {
        line.usageError(QStringLiteral("%1 %2 is too long (at most %3 bytes)")
                            .arg(userWhat, quotedInput(user))
                            .arg(sizeof record->szUserName - 1));
        return false;
    }
    if (!fits(record->szPassword, password)) {
        line.usageError(QStringLiteral("the password is too long (at most %1 bytes)")
                            .arg(sizeof record->szPassword - 1));
        return false;
    }
    record->nPort = int32_t(port);
    copyField(record->szIP, ipv4Text(address).toLatin1());
    copyField(record->szUserName, userBytes);
    copyField(record->szPassword, password);
    return true;
}

int runLoggedIn(const char *command, const QString &summary, const QStringList &args,
                const std::function<int(DEV_INFO &)> &action)
{
    CommandLine line(command, summary);
    line.addArgument(QStringLiteral("ADDR"), QStringLiteral("the device's IPv4 address, like 192.168.1.10"));
    line.addArgument(QStringLiteral("PORT"), QStringLiteral("its TCP port, 1 to 65535 (usually 34567)"));
    line.addArgument(QStringLiteral("USER"), QStringLiteral("the user to log in as"));
    line.setNotes(QString::fromLatin1(kPasswordNotes));
    line.setExtraArgumentsProblem(QStringLiteral("expected ADDR PORT USER only; the password is never taken from "
                                                 "the command line (see --help)"));
    int exitCode = 0;
    if (!line.parse(args, &exitCode))
        return exitCode;
    Ipv4Word address = 0;
    uint16_t port = 0;
    if (!line.readIpv4Address(QStringLiteral("ADDR"), line.argument(0), &address)
        || !line.readPort(QStringLiteral("PORT"), line.argument(1), &port))
        return kUsageError;
    return runLoggedInAt(line, address, port, line.argument(2), QStringLiteral("USER"), action);
}

int runLoggedInAt(const CommandLine &line, Ipv4Word address, uint16_t port, const QString &user,
                  const QString &userWhat, const std::function<int(DEV_INFO &)> &action)
{
    DEV_INFO record{};
    QByteArray password;
    // The && stops at the first failing step, and each step has already printed its own usage
    // error.
    const bool filled = readDevicePassword(line, &password)
                     && deviceRecordFor(line, address, port, user, userWhat, password, &record);
    // Zeroed whether or not the record was filled; after this the only copy left is
    // record.szPassword.
    password.fill('\0');
    if (!filled)
        return kUsageError;
    const bool loggedIn = loginAndReport(record);
    // Zeroed right after the log-in and before action runs, whether or not the log-in worked.
    std::fill(std::begin(record.szPassword), std::end(record.szPassword), '\0');
    if (!loggedIn)
        return 1;
    return action(record);
}

void addUserOption(CommandLine &line)
{
    line.addOption(QStringLiteral("user"), QStringLiteral("USER"), QStringLiteral("the user to log in as (admin)"));
}

QString userOption(const CommandLine &line)
{
    return line.isSet(QStringLiteral("user")) ? line.value(QStringLiteral("user")) : QStringLiteral("admin");
}

void reportStep(const char *name, bool ok, const char *text)
{
    // The text is looked up in the device panel's translation context; a text with no translation
    // there comes back unchanged.
    reportOutcome(QLatin1String(name), ok, QCoreApplication::translate("LeftWidget", text));
}
