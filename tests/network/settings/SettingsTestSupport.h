#pragma once
// For the advanced settings tests against devicesim: what the simulator's log says a device was
// asked, and a logged-in record for a simulated device.
#include "devices/records/DeviceRecords.h"
#include "devices/sdk/DeviceSdk.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

// The command numbers of the CONFIG_SET (or CONFIG_GET) requests address received, in order,
// in log from position `from` on.
inline QList<int> configRequests(const QString &log, const QString &address,
                                 const char *request = "CONFIG_SET", qsizetype from = 0)
{
    const QRegularExpression line(QStringLiteral("^\\S+ %1 %2 command=(\\d+) ")
                                      .arg(QRegularExpression::escape(address), QLatin1String(request)),
                                  QRegularExpression::MultilineOption);
    QList<int> commands;
    auto it = line.globalMatch(log.mid(from));
    while (it.hasNext())
        commands << it.next().captured(1).toInt();
    return commands;
}

// A record of the device at address, logged in as admin with password (lLoginID <= 0 when the
// log-in failed).
inline DEV_INFO loggedInDevice(const QString &address, const char *password)
{
    DEV_INFO info{};
    copyField(info.szIP, address.toLatin1());
    copyField(info.szUserName, "admin");
    copyField(info.szPassword, password);
    info.nPort = 34567;
    int error = 0;
    info.lLoginID = deviceSdk().SdkLogin(info.szIP, 34567, "admin", password, &info.DeviceInfo, 1, &error);
    return info;
}
