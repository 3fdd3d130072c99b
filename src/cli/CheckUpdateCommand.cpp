#include "cli/CliCommand.h"
#include "cli/DeviceAccess.h"
#include "devices/protocol/Socket.h"
#include "maintenance/DeviceOperations.h"
#include "online/OnlineTexts.h"
#include "online/RequestValues.h"
#include "online/UpdateServerClient.h"
#include "online/VersionOffer.h"

namespace {

const char kUsage[] = "check-update ADDR[:PORT] [--user USER]  (password from QUILLMARK_PASSWORD or "
                      "standard input; server from QUILLMARK_UPDATESERVER or Config.ini [Online] UpdateServer)";
constexpr uint16_t kDeviceTcpPort = 34567;

QString text(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}

// Asks the update server about the logged-in device and prints the offer or the result text.
int checkDevice(const UpdateServerClient &client, DEV_INFO &record)
{
    const VersionRequestValues values = versionRequestValues(record);
    logoutDevice(record);   // the request needs only what the log-in read
    std::string answer;
    const int code = client.GetVersionInfo(values.uuid, values.devId, values.devType, values.curVersion,
                                           kExpectLatest, kRequestLanguage, kManualFalse, answer);
    VersionOffer offer;
    if (code != UPDATE_SUCCESS || !parseVersionOffer(answer, &offer)) {
        cliOut(onlineResultText(code == UPDATE_SUCCESS ? UPDATE_UNUSABLE_ANSWER : code) + QLatin1Char('\n'));
        return code == UPDATE_NEWEST ? 0 : 1;
    }
    cliOut(QStringLiteral("FileName: %1\nDate: %2\nDevID: %3\nFileSize: %4\nFileLevel: %5\nChangeLog: %6\n")
               .arg(text(offer.fileName), text(offer.date), text(offer.devId), text(offer.fileSize),
                    text(offer.fileLevel), text(offer.changeLog)));
    return 0;
}

} // namespace

static CliCommand checkUpdateCommand("check-update", kUsage, [](const QStringList &args) {
    QString device;
    QString user = QStringLiteral("admin");
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--user") && i + 1 < args.size()) {
            user = args[++i];
        } else if (device.isEmpty() && !args[i].startsWith(QLatin1Char('-'))) {
            device = args[i];
        } else {
            cliErr(QStringLiteral("usage: quillmark-cli %1\n").arg(QLatin1String(kUsage)));
            return 2;
        }
    }
    proto::Endpoint endpoint;
    if (device.isEmpty() || !proto::Endpoint::parse(device.toStdString(), kDeviceTcpPort, &endpoint)) {
        cliErr(QStringLiteral("usage: quillmark-cli %1\n").arg(QLatin1String(kUsage)));
        return 2;
    }
    const UpdateServerSetting server = updateServerSetting();
    if (server.state == UpdateServerSetting::NotConfigured) {
        cliErr(QStringLiteral("quillmark-cli: no update server configured (UpdateServer in section "
                              "[Online] of Config.ini, or QUILLMARK_UPDATESERVER)\n"));
        return 2;
    }
    if (server.state == UpdateServerSetting::Malformed) {
        cliErr(QStringLiteral("quillmark-cli: the update server must be HOST[:PORT], not '%1'\n").arg(server.value));
        return 2;
    }
    const UpdateServerClient client(server.address);
    return runLoggedInAt(QString::fromStdString(endpoint.addressText()), endpoint.port, user,
                         [&client](DEV_INFO &record) { return checkDevice(client, record); });
});
