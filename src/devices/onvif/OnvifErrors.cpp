/*
 * Turns a SOAP fault the device sent into a result code and a line of display text, and builds the
 * warning about plain-HTTP devices. codeForFault and faultText only read the fault they are given.
 * firstPlainHttpWarning shares one static set behind a mutex across every caller in the process,
 * so the warning is issued once per device, whichever session or thread asks first.
 */
#include "devices/onvif/OnvifErrors.h"

#include "devices/sdk/DeviceSdk.h"

#include <QCoreApplication>
#include <QSet>

#include <mutex>

int codeForFault(const SoapFault &fault)
{
    static const QStringList notAuthorised = {QStringLiteral("NotAuthorized"),
                                              QStringLiteral("FailedAuthentication"),
                                              QStringLiteral("InvalidSecurityToken"),
                                              QStringLiteral("InvalidSecurity")};
    static const QStringList notSupported = {QStringLiteral("ActionNotSupported"),
                                             QStringLiteral("NoSuchService"),
                                             QStringLiteral("UnknownAction"),
                                             QStringLiteral("NotImplemented")};
    static const QStringList badValue = {QStringLiteral("InvalidArgVal"), QStringLiteral("InvalidArgs")};
    // The env code is checked first and then each subcode in order, and the first one found in any
    // list decides. For example, code "Sender" with subcodes ["InvalidArgVal"] gives
    // ONVIF_INVALID_VALUE, because "Sender" is in none of the lists.
    const QStringList codes = QStringList(fault.code) + fault.subcodes;
    for (const QString &code : codes) {
        if (notAuthorised.contains(code))
            return SDK_LOGIN_BAD_PASSWORD;
        if (notSupported.contains(code))
            return SDK_ERR_NOT_SUPPORTED;
        if (badValue.contains(code))
            return ONVIF_INVALID_VALUE;
    }
    return ONVIF_DEVICE_FAULT;
}

QString faultText(const SoapFault &fault)
{
    QStringList codes;
    if (!fault.code.isEmpty())
        codes << QStringLiteral("env:") + fault.code;
    for (const QString &sub : fault.subcodes)
        codes << QStringLiteral("ter:") + sub;
    const QString reason = fault.reason.isEmpty() ? QStringLiteral("no reason given") : fault.reason;
    // For code "Sender", subcodes ["InvalidArgVal"] and reason "Bad" this gives "Bad (env:Sender
    // ter:InvalidArgVal)". With no code and no subcodes, only the reason is returned.
    return codes.isEmpty() ? reason : QStringLiteral("%1 (%2)").arg(reason, codes.join(QLatin1Char(' ')));
}

QString plainHttpWarningText(const QString &device)
{
    return QCoreApplication::translate(
               "OnvifSession",
               "%1 is reached over plain HTTP: anyone who captures the traffic can crack the "
               "password digest offline. Use HTTPS on the device where it offers it.")
        .arg(device);
}

bool firstPlainHttpWarning(const QString &device)
{
    static std::mutex mutex;
    static QSet<QString> warned;
    std::lock_guard<std::mutex> lock(mutex);
    // Entries are never removed, so a device stays warned until the process ends.
    if (warned.contains(device))
        return false;
    warned.insert(device);
    return true;
}
