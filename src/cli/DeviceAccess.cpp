#include "cli/DeviceAccess.h"

#include "cli/CliCommand.h"
#include "maintenance/DeviceOperations.h"
#include "maintenance/LoginErrors.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

namespace {

template <size_t N>
bool fitField(char (&field)[N], const QString &text, const char *what)
{
    const QByteArray bytes = text.toLocal8Bit();
    if (bytes.size() >= qsizetype(N)) {
        cliErr(QStringLiteral("quillmark-cli: the %1 may have at most %2 characters\n")
                   .arg(QLatin1String(what)).arg(N - 1));
        return false;
    }
    copyField(field, bytes);
    return true;
}

} // namespace

QString devicePassword()
{
    const QByteArray fromEnvironment = qgetenv("QUILLMARK_PASSWORD");
    if (!fromEnvironment.isNull())
        return QString::fromLocal8Bit(fromEnvironment);
    QTextStream in(stdin);
    return in.readLine();
}

bool deviceRecordFor(const QString &address, uint16_t port, const QString &user,
                     const QString &password, DEV_INFO *record)
{
    *record = DEV_INFO{};
    record->nPort = int32_t(port);
    return fitField(record->szIP, address, "address")
        && fitField(record->szUserName, user, "user name")
        && fitField(record->szPassword, password, "password");
}

namespace {

bool deviceRecord(const QString &address, uint port, const QString &user, DEV_INFO *record)
{
    return deviceRecordFor(address, uint16_t(port), user, devicePassword(), record);
}

bool deviceFromArguments(const QStringList &args, DEV_INFO *record)
{
    if (args.size() != 3) {
        cliErr(QStringLiteral("quillmark-cli: expected ADDR PORT USER; the password comes from "
                              "QUILLMARK_PASSWORD or standard input\n"));
        return false;
    }
    bool isNumber = false;
    const uint port = args[1].toUInt(&isNumber);
    if (!isNumber || port == 0 || port > 65535) {
        cliErr(QStringLiteral("quillmark-cli: PORT must be a number from 1 to 65535\n"));
        return false;
    }
    return deviceRecord(args[0], port, args[2], record);
}

bool loginAndReport(DEV_INFO &record)
{
    int error = 0;
    if (!loginDevice(record, &error)) {
        cliOut(loginErrorText(error) + QLatin1Char('\n'));
        return false;
    }
    reportLine(QT_TRANSLATE_NOOP("LeftWidget", "Login Success"));
    return true;
}

} // namespace

int runLoggedIn(const QStringList &args, const std::function<int(DEV_INFO &)> &action)
{
    DEV_INFO record{};
    if (!deviceFromArguments(args, &record))
        return 2;
    if (!loginAndReport(record))
        return 1;
    return action(record);
}

int runLoggedInAt(const QString &address, uint16_t port, const QString &user,
                  const std::function<int(DEV_INFO &)> &action)
{
    DEV_INFO record{};
    if (!deviceRecord(address, port, user, &record))
        return 2;
    if (!loginAndReport(record))
        return 1;
    return action(record);
}

void reportLine(const char *text)
{
    cliOut(QCoreApplication::translate("LeftWidget", text) + QLatin1Char('\n'));
}
