/*
 * Registers the check-update command. It reads an address, an optional user and the update server
 * setting, logs in to the device, and asks the server what firmware it offers. checkDevice takes
 * the request values from the logged-in record, logs out, and then queries the server through
 * UpdateServerClient. A parsed offer is printed as six labelled lines, or as the JSON member
 * offer; any other answer becomes the outcome result. Only an offer or a Newest answer gives exit
 * status 0.
 */
#include "base/LocalText.h"
#include "cli/CliCommand.h"
#include "cli/DeviceAccess.h"
#include "cli/UpgradeRun.h"
#include "devices/session/LoginLogout.h"
#include "online/ExchangeSettings.h"
#include "online/OnlineMessages.h"
#include "online/RequestValues.h"
#include "online/UpdateServerClient.h"
#include "online/VersionOffer.h"

#include <QJsonObject>

namespace {

// The short usage line handed to the command's registration, next to the fuller --help that
// CommandLine builds.
const char kUsage[] = "check-update ADDR[:PORT] [--user USER]  (password from QUILLMARK_PASSWORD or "
                      "standard input; server from QUILLMARK_UPDATESERVER or Config.ini [Online] UpdateServer)";

QString text(const std::string &utf8)
{
    // The server's fields arrive as UTF-8 std::string; this is the unescaped form used for JSON
    // members.
    return QString::fromStdString(utf8);
}

// The server's text on a plain output line: escaped as search escapes a device's, so that
// control characters and escape sequences neither reach the terminal nor forge lines.
QString plainText(const std::string &utf8)
{
    return escapedDeviceText(text(utf8));
}

// Asks the update server about the logged-in device and prints the offer or the result text.
int checkDevice(const UpdateServerClient &client, DEV_INFO &record)
{
    // The request values are read from the record before the logout on the next line, so the
    // server query runs without a device session open.
    const VersionRequestValues values = versionRequestValues(record);
    logoutDevice(record);   // the request needs only what the log-in read
    std::string answer;
    const int code = client.GetVersionInfo(values.uuid, values.devId, values.devType, values.curVersion,
                                           kExpectLatest, kRequestLanguage, kManualFalse, answer);
    VersionOffer offer;
    // Both members are set to null first, so the JSON document always holds offer and result and
    // exactly one is filled. In plain mode an empty plain text prints nothing.
    reportField(QStringLiteral("offer"), QJsonValue::Null);
    reportField(QStringLiteral("result"), QJsonValue::Null);
    if (code != UPDATE_SUCCESS || !parseVersionOffer(answer, &offer)) {
        // A transport or server code passes through unchanged. A success whose answer does not
        // parse as an offer becomes UPDATE_UNUSABLE_ANSWER, so it is reported as a failure.
        const int result = code == UPDATE_SUCCESS ? UPDATE_UNUSABLE_ANSWER : code;
        // Only Newest counts as ok; any other result text also lands in the JSON "errors" through
        // reportOutcome.
        reportOutcome(QStringLiteral("result"), result == UPDATE_NEWEST, onlineResultText(result), result);
        return code == UPDATE_NEWEST ? 0 : 1;
    }
    // The JSON members carry the raw texts, while the plain lines below pass each one through
    // plainText.
    const QJsonObject fields{{QStringLiteral("fileName"), text(offer.fileName)},
                             {QStringLiteral("date"), text(offer.date)},
                             {QStringLiteral("devId"), text(offer.devId)},
                             {QStringLiteral("fileSize"), text(offer.fileSize)},
                             {QStringLiteral("fileLevel"), text(offer.fileLevel)},
                             {QStringLiteral("changeLog"), text(offer.changeLog)}};
    reportField(QStringLiteral("offer"), fields,
                QStringLiteral("FileName: %1\nDate: %2\nDevID: %3\nFileSize: %4\nFileLevel: %5\nChangeLog: %6\n")
                    .arg(plainText(offer.fileName), plainText(offer.date), plainText(offer.devId),
                         plainText(offer.fileSize), plainText(offer.fileLevel), plainText(offer.changeLog)));
    return 0;
}

}   // namespace

// The static object registers the command at start-up; the lambda gets the words after
// "check-update".
static CliCommand checkUpdateCommand("check-update", kUsage, [](const QStringList &args) {
    CommandLine line("check-update", QStringLiteral("Logs in to a device and prints what the update server offers "
                                                    "it, or the server's answer (\"Newest\", \"NotFound\", ...)."));
    line.addArgument(QStringLiteral("ADDR[:PORT]"),
                     QStringLiteral("the device's IPv4 address and TCP port (%1 when left out)").arg(kDeviceTcpPort));
    addUserOption(line);
    line.setNotes(QString::fromLatin1(kPasswordNotes)
                  + QStringLiteral("\nThe server is QUILLMARK_UPDATESERVER, else UpdateServer in section [Online] "
                                   "of Config.ini."));
    // This message quotes none of the extra words, so a password typed as a second argument is
    // never echoed.
    line.setExtraArgumentsProblem(QStringLiteral("expected one ADDR[:PORT]; the password is never taken from the "
                                                 "command line (see --help)"));
    int exitCode = 0;
    if (!line.parse(args, &exitCode))
        return exitCode;
    Ipv4Word address = 0;
    uint16_t port = 0;
    // When no :PORT is given, kDeviceTcpPort is used; a bad address or port has already printed
    // its usage error.
    if (!line.readIpv4Endpoint(QStringLiteral("ADDR[:PORT]"), line.argument(0), kDeviceTcpPort, &address, &port))
        return kUsageError;
    const QString user = userOption(line);
    UpdateServerSetting server;
    // An unusable server setting ends the command with kUsageError before any device is contacted.
    if (!readUpdateServer(&server))
        return kUsageError;
    // The client is built once and captured by reference; it outlives the lambda because
    // runLoggedInAt returns before this scope ends.
    const UpdateServerClient client(server.address, exchangeLimitsFromConfig());
    return runLoggedInAt(line, address, port, user, QStringLiteral("--user"),
                         [&client](DEV_INFO &record) { return checkDevice(client, record); });
});
