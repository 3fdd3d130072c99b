#include "cli/CliCommand.h"
#include "cli/DeviceAccess.h"
#include "cli/OnvifAccess.h"
#include "devices/DeviceKind.h"
#include "devices/session/LoginLogout.h"
#include "maintenance/DeviceOperations.h"

static CliCommand resetCommand(
    "reset",
    "reset ADDR PORT USER | reset onvif://HOST[:PORT][/PATH] USER [--hard]  (factory reset; password from "
    "QUILLMARK_PASSWORD or standard input)",
    [](const QStringList &args) {
        const QString summary = QStringLiteral("Logs in to a device and resets it to its factory configuration.");
        if (namesOnvifDevice(args))
            return runOnvifCommand(
                "reset", summary, args,
                [](CommandLine &line) {
                    // The --hard switch is added only on the ONVIF route; the native route takes
                    // no extra option.
                    line.addSwitch(QStringLiteral("hard"),
                                   QStringLiteral("a hard factory reset: the network settings too (by default "
                                                  "soft: the device keeps its address)"));
                },
                [](const CommandLine &line, OnvifRow &device) {
                    // Without --hard the reset is Soft, which by the switch's help keeps the
                    // device's network address.
                    const OnvifFactoryDefault mode = line.isSet(QStringLiteral("hard")) ? OnvifFactoryDefault::Hard
                                                                                        : OnvifFactoryDefault::Soft;
                    return reportOnvifStep("reset", resetOnvifDevice(device, mode), device,
                                           QT_TRANSLATE_NOOP("LeftWidget", "Reset Config Success"),
                                           QT_TRANSLATE_NOOP("LeftWidget", "Reset config unsuccessful"));
                });
        return runLoggedIn("reset", summary, args, [](DEV_INFO &record) {
            // factoryResetSucceeded judges the result of writeFactoryReset. The log-out below runs
            // in both cases.
            const bool done = factoryResetSucceeded(writeFactoryReset(record.lLoginID, RESET_TIMEOUT_MS));
            reportStep("reset", done,
                       done ? QT_TRANSLATE_NOOP("LeftWidget", "Reset Config Success")
                            : QT_TRANSLATE_NOOP("LeftWidget", "Reset config unsuccessful"));
            logoutDevice(record);
            return done ? 0 : 1;
        });
    });
