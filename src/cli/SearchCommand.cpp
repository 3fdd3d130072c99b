/*
 * Registers "search". It runs the LAN search and, with --onvif, a WS-Discovery probe in a second
 * thread at the same time. It then merges the two lists, so each native device knows its ONVIF
 * match and the ONVIF-only devices follow. With --user the ONVIF-only devices are logged in to
 * fill in MAC and version. The results go out as "devices" items (JSON or tab-separated lines) or
 * as CSV, followed by a warning for each flagged device. Exit 1 means nothing answered; exit 3
 * means the search hit its cap.
 */
#include "base/Ipv4Address.h"
#include "base/LocalText.h"
#include "cli/CliCommand.h"
#include "cli/CommandLine.h"
#include "cli/DeviceAccess.h"
#include "cli/OnvifAccess.h"
#include "cli/ReportFields.h"
#include "cli/SearchOptions.h"
#include "devices/DeviceKind.h"
#include "devices/DeviceRowCells.h"
#include "devices/onvif/WsDiscovery.h"
#include "devices/sdk/SdkSettings.h"
#include "devices/sdk/SearchRanges.h"
#include "devices/search/CSearchDeviceThread.h"
#include "devices/search/OnvifMerge.h"
#include "devices/search/SearchMarks.h"
#include "devices/session/LoginMessages.h"
#include "maintenance/DeviceCsvExport.h"

#include <QJsonArray>

#include <thread>

namespace {

// The three ONVIF fields after a device's line: Type, the ONVIF web address, its description.
QString onvifFields(const OnvifDevice *same)
{
    // The Type comes from deviceTypeText(native, matched). A device with no ONVIF match still gets
    // two empty fields, so every line has the same number of tabs.
    QString text = QLatin1Char('\t') + deviceTypeText(true, same != nullptr);
    if (same)
        text += QLatin1Char('\t') + escapedDeviceText(same->webAddress) + QLatin1Char('\t') + onvifDescription(*same);
    else
        text += QStringLiteral("\t\t");
    return text;
}

// CSV has the export's columns; a device only ONVIF answered has its address alone.
void printCsv(const std::vector<SDK_CONFIG_NET_COMMON_V2> &devices, const OnvifMerge &merged,
              const std::vector<std::shared_ptr<OnvifRow>> &loggedIn)
{
    QVector<DeviceExportRow> rows;
    // Each native row takes six cells, by column index, from the same searchRowCells the table
    // uses.
    for (size_t row = 0; row < devices.size(); ++row) {
        const QList<QString> cells = searchRowCells(devices[row], int(row));
        rows.append({cells[COL_IP], cells[COL_PORT], cells[COL_MAC], cells[COL_CLOUDID], cells[COL_VERSION],
                     cells[COL_DATE]});
    }
    for (size_t i = 0; i < merged.onvifOnly.size(); ++i) {
        // A logged-in device (search --user) has its MAC, serial number and version.
        const OnvifRowState state = i < loggedIn.size() ? loggedIn[i]->state() : OnvifRowState();
        const QList<QString> cells = state.loggedIn ? onvifRowCells(state, 0) : QList<QString>(DEVICE_COLUMN_COUNT);
        rows.append({ipv4Text(merged.onvifOnly[i].address), QString(), cells[COL_MAC], cells[COL_CLOUDID],
                     cells[COL_VERSION], QString()});
    }
    // deviceCsvText returns bytes, which are decoded as UTF-8 for output.
    cliOut(QString::fromUtf8(deviceCsvText(rows)));
}

// One item "devices" per device: our search's devices first, then those only ONVIF answered.
// The plain line (unless csv) is the device table's columns separated by tabs.
void reportDevices(const std::vector<SDK_CONFIG_NET_COMMON_V2> &devices, const std::vector<SearchMarks> &marks,
                   bool onvif, const std::vector<OnvifDevice> &onvifDevices, const OnvifMerge &merged, bool csv,
                   const std::vector<std::shared_ptr<OnvifRow>> &loggedIn)
{
    const QString kDevices = QStringLiteral("devices");
    // The field is set empty first, so JSON output has "devices" even when no device answered.
    reportField(kDevices, QJsonArray());
    // With csv the CSV is printed up front and each item's plain line below is left empty. The
    // JSON items are still added.
    if (csv)
        printCsv(devices, merged, loggedIn);
    for (size_t row = 0; row < devices.size(); ++row) {
        // onvifOfNative[row] is the index of this native device's ONVIF match in onvifDevices, or
        // negative when it has none.
        const int onvifIndex = merged.onvifOfNative[row];
        const OnvifDevice *same = onvifIndex >= 0 ? &onvifDevices[size_t(onvifIndex)] : nullptr;
        QJsonObject item = searchedDeviceJson(devices[row], int(row), marks[row]);
        item.insert(QStringLiteral("type"), deviceTypeText(true, same != nullptr));
        if (same)
            item.insert(QStringLiteral("onvif"), onvifDeviceJson(*same));
        QString line = searchResultLine(devices[row], int(row));
        // The three ONVIF fields are added only with --onvif; without it a line keeps the table's
        // columns alone.
        if (onvif)
            line += onvifFields(same);
        reportItem(kDevices, item, csv ? QString() : line + QLatin1Char('\n'));
    }
    // ONVIF-only rows carry on the numbering. With 3 native devices the first ONVIF-only device
    // gets row 4, through the pre-increment below.
    int row = int(devices.size());
    for (size_t i = 0; i < merged.onvifOnly.size(); ++i) {
        const OnvifDevice &device = merged.onvifOnly[i];
        // What a log-in read (search --user): MAC and version, else nothing.
        OnvifRowState state;
        if (i < loggedIn.size())
            state = loggedIn[i]->state();
        const QString mac = state.loggedIn ? escapedDeviceText(state.mac) : QString();
        const QString version = state.loggedIn ? escapedDeviceText(state.information.firmwareVersion) : QString();
        const QString type = deviceTypeText(false, true);
        // Uses the keys of searchedDeviceJson, empty or null where this device has no value, so
        // every item can be read the same way.
        QJsonObject item{{QStringLiteral("row"), ++row},
                         {QStringLiteral("address"), ipv4Text(device.address)},
                         {QStringLiteral("port"), QJsonValue::Null},
                         {QStringLiteral("httpPort"), QJsonValue::Null},
                         {QStringLiteral("mac"), mac},
                         {QStringLiteral("cloudId"), QString()},
                         {QStringLiteral("version"), version},
                         {QStringLiteral("date"), QString()},
                         {QStringLiteral("mask"), QString()},
                         {QStringLiteral("gateway"), QString()},
                         {QStringLiteral("hostName"), QString()},
                         {QStringLiteral("native"), false},
                         {QStringLiteral("onvif"), onvifDeviceJson(device)},
                         {QStringLiteral("marks"), QJsonArray()},
                         {QStringLiteral("type"), type}};
        if (state.loggedIn)
            item.insert(QStringLiteral("onvifDevice"), onvifDeviceReportJson(state));
        // Ten tab-separated fields, empty where this device has no value, ending with Type, the
        // web address and the description.
        const QStringList cells{QString::number(row), ipv4Text(device.address), QString(), mac,
                                QString(), version, QString(), type,
                                escapedDeviceText(device.webAddress), onvifDescription(device)};
        reportItem(kDevices, item, csv ? QString() : cells.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    }
}

// A warning for every device a search mark flags; the list itself stays as it is.
void warnMarked(const std::vector<SearchMarks> &marks)
{
    for (size_t row = 0; row < marks.size(); ++row) {
        // Rows without marks are skipped. The device number in the warning is 1-based, as in the
        // list.
        if (marks[row].marks == 0)
            continue;
        QString explanation = searchMarkExplanation(marks[row]);
        // An explanation can span lines; newlines become spaces so each warning stays on one line.
        explanation.replace(QLatin1Char('\n'), QLatin1Char(' '));
        cliWarn(QStringLiteral("quillmark-cli: warning: device %1 (%2 at %3): %4: %5\n")
                    .arg(row + 1)
                    .arg(marks[row].mac, marks[row].announced, searchMarkText(marks[row].marks),
                         explanation));
    }
}

}   // namespace

static CliCommand searchCommand(
    "search", "search [--target ADDR[:PORT]] [--range SPEC] [--onvif [--user USER]] [--wait MS] [--csv]",
    [](const QStringList &args) {
        CommandLine line("search", QStringLiteral("Searches for devices and prints one line per device, the "
                                                  "device table's columns separated by tabs."));
        addSearchOptions(line);
        line.addSwitch(QStringLiteral("onvif"),
                       QStringLiteral("also probe for ONVIF devices (WS-Discovery, to the setting "
                                      "Device/OnvifDestination, 239.255.255.250:3702 by default). Every line "
                                      "then has three more fields: Type (Native, ONVIF or both), the ONVIF web "
                                      "address and name / hardware / location; devices only ONVIF answered "
                                      "follow the others, with only their address filled of the first seven"));
        line.addOption(QStringLiteral("user"), QStringLiteral("USER"),
                       QStringLiteral("with --onvif: log in to the devices only ONVIF answered as USER (password "
                                      "as for the device commands) and fill in their MAC and version"));
        line.addSwitch(QStringLiteral("csv"),
                       QStringLiteral("print CSV instead (UTF-8, a header row, the columns the CSV export writes)"));
        int exitCode = 0;
        if (!line.parse(args, &exitCode))
            return exitCode;
        const bool csv = line.isSet(QStringLiteral("csv"));
        // CSV and JSON output exclude each other, so asking for both is a usage error.
        if (csv && jsonOutput())
            return line.usageError(QStringLiteral("--csv and --json exclude each other"));
        SearchScope scope;
        if (!readSearchOptions(line, &scope, &exitCode))
            return exitCode;
        const bool onvif = line.isSet(QStringLiteral("onvif"));
        const bool logIn = line.isSet(QStringLiteral("user"));
        if (logIn && !onvif)
            return line.usageError(QStringLiteral("--user goes with --onvif"));
        QString password;
        // The password is read before any network work, so a missing password fails before the
        // search starts.
        if (logIn && !readOnvifPassword(line, &password))
            return kUsageError;
        proto::Endpoint onvifDestination;
        std::vector<OnvifDevice> onvifDevices;
        std::thread onvifProbe;
        // The probe runs only if onvifDestinationSetting yields a destination; otherwise
        // onvifDevices stays empty. The lambda captures by reference, so onvifDevices and
        // onvifDestination must not be touched until the join below.
        if (onvif && onvifDestinationSetting(&onvifDestination))
            onvifProbe = std::thread([&] { onvifDevices = probeOnvifDevices(onvifDestination, scope.waitMs); });
        bool capReached = false;
        std::vector<uint32_t> cutSources;
        const std::vector<SDK_CONFIG_NET_COMMON_V2> devices =
            searchLan(scope.waitMs, &capReached, scope.rangeAddresses, SdkScanWatch(), &cutSources);
        // joinable is false when no thread was started. The join has to come before the merge
        // reads onvifDevices.
        if (onvifProbe.joinable())
            onvifProbe.join();
        const OnvifMerge merged = mergeOnvifDevices(devices, onvifDevices);
        // Marks are computed from the native devices only.
        const std::vector<SearchMarks> marks = searchMarks(devices);
        std::vector<std::shared_ptr<OnvifRow>> loggedIn;
        if (logIn) {
            // One OnvifRow per ONVIF-only device, in merged.onvifOnly order. printCsv and
            // reportDevices rely on that order when they index loggedIn.
            for (const OnvifDevice &device : merged.onvifOnly)
                loggedIn.push_back(std::make_shared<OnvifRow>(onvifAddressOf(device), device));
            loginOnvifDevices(loggedIn, line.value(QStringLiteral("user")), password);
            // The password is overwritten with zero characters once the log-ins are done.
            password.fill(QLatin1Char('\0'));
            for (const std::shared_ptr<OnvifRow> &device : loggedIn) {
                const OnvifRowState state = device->state();
                // A failed log-in is only warned about; that device is still listed, without MAC
                // and version.
                if (!state.loggedIn)
                    cliWarn(QStringLiteral("quillmark-cli: warning: %1: %2\n")
                                .arg(state.address.text(), escapedDeviceText(onvifResultText(state.lastError))));
                warnIfPlainHttp(*device);
            }
        }
        // The devices are reported before capReached and before the mark warnings.
        reportDevices(devices, marks, onvif, onvifDevices, merged, csv, loggedIn);
        reportField(QStringLiteral("capReached"), capReached);
        warnMarked(marks);
        // Exit 1 only when neither search found anything; the empty "devices" field has already
        // been reported.
        if (devices.empty() && merged.onvifOnly.empty()) {
            cliErr(QStringLiteral("quillmark-cli: no device answered\n"));
            return 1;
        }
        // The list is printed, but a script must not take it for the whole network.
        if (capReached) {
            cliWarn(QStringLiteral("quillmark-cli: %1\n").arg(searchCapText(int(devices.size()), cutSources)));
            return 3;
        }
        return 0;
    });
