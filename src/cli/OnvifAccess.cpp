#include "cli/OnvifAccess.h"

#include "base/InputText.h"
#include "base/LocalText.h"
#include "cli/CliCommand.h"
#include "cli/CliOutput.h"
#include "cli/DeviceAccess.h"
#include "devices/DeviceKind.h"
#include "devices/onvif/OnvifErrors.h"
#include "devices/sdk/DeviceSdk.h"
#include "devices/session/LoginMessages.h"

#include <QCoreApplication>

bool namesOnvifDevice(const QStringList &args)
{
    // Any word counts, not only the first.
    for (const QString &arg : args)
        if (isOnvifUrl(arg))
            return true;
    return false;
}

bool readOnvifAddress(const CommandLine &line, const QString &what, const QString &text, OnvifAddress *out)
{
    QString problem;
    if (parseOnvifUrl(text, out, &problem))
        return true;
    line.usageError(QStringLiteral("%1 %2: %3").arg(what, quotedInput(text), problem));
    return false;
}

bool readOnvifPassword(const CommandLine &line, QString *password)
{
    QByteArray bytes;
    // The bytes are read by the same rule as for the other device commands and then taken as
    // UTF-8; the byte copy is zeroed once it has been converted.
    if (!readDevicePassword(line, &bytes))
        return false;
    *password = QString::fromUtf8(bytes);
    bytes.fill('\0');
    return true;
}

QJsonObject onvifDeviceReportJson(const OnvifRowState &state)
{
    QJsonObject device{{QStringLiteral("address"), state.address.text()},
                       {QStringLiteral("host"), state.address.host},
                       {QStringLiteral("port"), state.address.port},
                       {QStringLiteral("user"), state.user}};
    // Texts reported by the device are escaped and added only after a log-in, so a failed log-in
    // reports just what the command line gave.
    if (state.loggedIn) {
        device.insert(QStringLiteral("mac"), escapedDeviceText(state.mac));
        device.insert(QStringLiteral("version"), escapedDeviceText(state.information.firmwareVersion));
        device.insert(QStringLiteral("model"), escapedDeviceText(state.information.model));
        device.insert(QStringLiteral("manufacturer"), escapedDeviceText(state.information.manufacturer));
        device.insert(QStringLiteral("serialNo"), escapedDeviceText(state.information.serialNumber));
        device.insert(QStringLiteral("https"), state.https);
    }
    return device;
}

void warnIfPlainHttp(const OnvifRow &device)
{
    const OnvifRowState state = device.state();
    if (!state.loggedIn || state.https)
        return;
    // Once the MAC is known it keys the once-per-device check, so the same device named by two
    // addresses is warned about only once; until then the address text is used.
    const QString who = state.mac.isEmpty() ? state.address.text() : state.mac;
    if (firstPlainHttpWarning(who))
        cliWarn(QStringLiteral("quillmark-cli: warning: %1\n").arg(plainHttpWarningText(state.address.text())));
}

int runOnvifLoggedIn(const CommandLine &line, const OnvifAddress &address, const QString &user,
                     const std::function<int(OnvifRow &device)> &action)
{
    QString password;
    if (!readOnvifPassword(line, &password))
        return kUsageError;
    OnvifRow device(address);
    // A result of 0 or less is a failure. The password is zeroed right after the call, before
    // anything is reported.
    const int result = device.login(user, password);
    password.fill(QLatin1Char('\0'));
    const OnvifRowState state = device.state();
    reportField(QStringLiteral("device"), onvifDeviceReportJson(state));
    if (result <= 0) {
        const QString text = result == SDK_LOGIN_KEY_CHANGED ? keyChangedText(address.text())
                                                             : onvifResultText(state.lastError);
        reportOutcome(QStringLiteral("login"), false, text, result);
        // The device's own reason goes to standard error only when it adds to the reported text,
        // and never for a changed key, which has its own text.
        if (text != state.lastError.reason && !state.lastError.reason.isEmpty() && result != SDK_LOGIN_KEY_CHANGED)
            cliErr(QStringLiteral("quillmark-cli: %1: %2\n").arg(address.text(), onvifFailureText(state.lastError)));
        return 1;
    }
    warnIfPlainHttp(device);
    reportOutcome(QStringLiteral("login"), true, QCoreApplication::translate("LeftWidget", kLoginSuccessText));
    // action must not log out: the session is ended here after it returns, and its result becomes
    // the exit status.
    const int code = action(device);
    device.logout();
    return code;
}

int runOnvifCommand(const char *command, const QString &summary, const QStringList &args,
                    const std::function<void(CommandLine &line)> &declare,
                    const std::function<int(const CommandLine &line, OnvifRow &device)> &action)
{
    CommandLine line(command, summary);
    line.addArgument(QStringLiteral("onvif://HOST[:PORT][/PATH]"),
                     QStringLiteral("an ONVIF device's device service (port 80 and /onvif/device_service when left "
                                    "out)"));
    line.addArgument(QStringLiteral("USER"), QStringLiteral("the user to log in as"));
    // Extra options are declared before parse so the parser knows them; declare may be empty.
    if (declare)
        declare(line);
    line.setNotes(QString::fromLatin1(kPasswordNotes));
    line.setExtraArgumentsProblem(QStringLiteral("expected onvif://HOST[:PORT][/PATH] USER only; the password is "
                                                 "never taken from the command line (see --help)"));
    int exitCode = 0;
    if (!line.parse(args, &exitCode))
        return exitCode;
    OnvifAddress address;
    if (!readOnvifAddress(line, QStringLiteral("the device"), line.argument(0), &address))
        return kUsageError;
    return runOnvifLoggedIn(line, address, line.argument(1),
                            [&line, &action](OnvifRow &device) { return action(line, device); });
}

QString onvifFailureText(const OnvifError &error)
{
    const QString text = onvifResultText(error);
    // The reason is added only when it is non-empty and differs from the text, so nothing is said
    // twice.
    if (error.reason.isEmpty() || error.reason == text)
        return escapedDeviceText(text);
    return escapedDeviceText(text + QStringLiteral(": ") + error.reason);
}

int reportOnvifStep(const char *name, int result, const OnvifRow &device, const char *success,
                    const char *failure)
{
    // Only a positive result counts as success; the returned 0 or 1 can serve directly as an exit
    // status.
    if (result > 0) {
        reportStep(name, true, success);
        return 0;
    }
    const OnvifError error = device.state().lastError;
    reportOutcome(QLatin1String(name), false,
                  QCoreApplication::translate("LeftWidget", failure) + QStringLiteral(": ") + onvifFailureText(error),
                  result);
    return 1;
}
