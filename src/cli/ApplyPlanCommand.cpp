/*
 * Implements the apply-plan command, which re-addresses devices listed by MAC in a CSV plan. The
 * handler reads its options, reads the plan and stops before any search when the file is unusable,
 * then searches the LAN (and, with --onvif, probes ONVIF beside it). A CommissionPlan matches the
 * file's rows to the devices found by MAC and checks each planned address; only when it is Ready
 * does apply write every row. After that, searches repeat until every row answers at its planned
 * address or --verify-time runs out. Results go out as JSON fields and plain lines through
 * reportField and reportItem, with reportRow shaping one row, and each copy of the password is
 * zeroed once it is no longer needed.
 */
#include "base/InputText.h"
#include "base/LocalText.h"
#include "cli/CliCommand.h"
#include "cli/CommandLine.h"
#include "cli/DeviceAccess.h"
#include "cli/OnvifAccess.h"
#include "cli/SearchOptions.h"
#include "devices/DeviceKind.h"
#include "devices/onvif/WsDiscovery.h"
#include "devices/sdk/SdkSettings.h"
#include "devices/search/CSearchDeviceThread.h"
#include "devices/search/OnvifMerge.h"
#include "devices/session/LoginMessages.h"
#include "network/CommissionPlan.h"
#include "network/NetRecordWrite.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QThread>

#include <algorithm>
#include <thread>

namespace {

// One item "devices" per row: the plain line is "line N, MAC, old -> new, state". A row that
// failed (state says why) is also one of the errors in JSON.
void reportRow(const CommissionPlan &plan, const CommissionRow &row, const QString &state, bool failed)
{
    // row.device is an index into plan.listed(), the list of devices the plan was built from.
    const FoundDevice &device = plan.listed()[row.device];
    // The failure text carries the same state, but with its tab separators turned into ", "
    // because it is one line of prose rather than columns.
    if (failed)
        reportFailure(QStringLiteral("line %1 %2: %3").arg(row.fileLine).arg(device.mac, QString(state).replace(QLatin1Char('\t'), QStringLiteral(", "))));
    // A row still Pending was never written, because the plan stopped at its check, so outcome,
    // writeCode and verify are null in JSON instead of text that would suggest a write.
    const bool written = row.outcome != CommissionRow::Outcome::Pending;
    const QJsonObject item{{QStringLiteral("line"), row.fileLine},
                           {QStringLiteral("mac"), device.mac},
                           {QStringLiteral("presentAddress"), ipv4Text(device.address)},
                           {QStringLiteral("address"), ipv4Text(row.planned)},
                           {QStringLiteral("mask"), ipv4Text(row.mask)},
                           {QStringLiteral("gateway"), ipv4Text(row.gateway)},
                           {QStringLiteral("check"), CommissionPlan::checkText(row)},
                           {QStringLiteral("outcome"), written ? QJsonValue(CommissionPlan::outcomeText(row))
                                                               : QJsonValue(QJsonValue::Null)},
                           {QStringLiteral("writeCode"), written ? QJsonValue(row.writeCode)
                                                                 : QJsonValue(QJsonValue::Null)},
                           {QStringLiteral("verify"), written ? QJsonValue(CommissionPlan::verifyText(row))
                                                              : QJsonValue(QJsonValue::Null)}};
    reportItem(QStringLiteral("devices"), item,
               QStringLiteral("line %1\t%2\t%3 -> %4\t%5\n")
                   .arg(row.fileLine)
                   .arg(device.mac, ipv4Text(device.address), ipv4Text(row.planned), state));
}

// Our search, and with onvif the ONVIF probe beside it: the devices only ONVIF answered are
// logged in (side by side) as user, so that their MAC is known; those that refuse are named.
QList<FoundDevice> searchDevices(const SearchScope &scope, bool onvif, const QString &user, const QString &password,
                                 bool *capReached)
{
    // The ONVIF probe starts only when onvif is set and onvifDestinationSetting supplies a
    // destination; otherwise probed stays empty and only the plain search runs.
    proto::Endpoint onvifDestination;
    std::vector<OnvifDevice> probed;
    std::thread onvifProbe;
    if (onvif && onvifDestinationSetting(&onvifDestination))
        onvifProbe = std::thread([&] { probed = probeOnvifDevices(onvifDestination, scope.waitMs); });
    const std::vector<SDK_CONFIG_NET_COMMON_V2> searched = searchLan(scope.waitMs, capReached, scope.rangeAddresses);
    // Joined before probed is read; a std::thread that is still joinable when it is destroyed
    // would end the program.
    if (onvifProbe.joinable())
        onvifProbe.join();
    QList<FoundDevice> found = foundDevicesOf(searched);
    std::vector<std::shared_ptr<OnvifRow>> onvifOnly;
    // Only devices that answered ONVIF and not our search become rows here; the others already
    // come from foundDevicesOf(searched).
    for (const OnvifDevice &device : mergeOnvifDevices(searched, probed).onvifOnly)
        onvifOnly.push_back(std::make_shared<OnvifRow>(onvifAddressOf(device), device));
    loginOnvifDevices(onvifOnly, user, password);
    for (const std::shared_ptr<OnvifRow> &device : onvifOnly) {
        const OnvifRowState state = device->state();
        // A device that refuses the log-in has no known MAC, so it is warned about and left out of
        // found, and no plan row can match it.
        if (!state.loggedIn) {
            cliWarn(QStringLiteral("quillmark-cli: warning: %1: %2\n")
                        .arg(state.address.text(), escapedDeviceText(onvifResultText(state.lastError))));
            continue;
        }
        warnIfPlainHttp(*device);
        found.append(foundDeviceOf(device));
    }
    return found;
}

}   // namespace

static CliCommand applyPlanCommand(
    "apply-plan",
    "apply-plan FILE [--user USER] [--onvif] [--probe-timeout MS] [--verify-time MS] [--target ADDR[:PORT]] "
    "[--range SPEC] [--wait MS]",
    [](const QStringList &args) {
        CommandLine line("apply-plan", QStringLiteral(
                                           "Reads an address plan (CSV: MAC, IP, Mask, Gateway, optionally HTTP Port and TCP Port, a header "
                                           "row, comma or semicolon), checks the whole file, searches, finds the devices by MAC, checks every "
                                           "planned address (held by a device found, or answering a probe: nothing is written), writes each "
                                           "device's settings with the write without log-in, searches again and verifies that every device "
                                           "answers at its planned address. Exit status 0 only when every device of the file does."));
        line.addArgument(QStringLiteral("FILE"), QStringLiteral("the plan"));
        line.addOption(QStringLiteral("probe-timeout"), QStringLiteral("MS"),
                       QStringLiteral("how long to wait for an answer at each planned address, 1 to 60000 (500)"));
        line.addOption(QStringLiteral("verify-time"), QStringLiteral("MS"),
                       QStringLiteral("how long to keep searching for devices not yet at their planned address, "
                                      "0 to 600000 (20000)"));
        addSearchOptions(line);
        addUserOption(line);
        line.addSwitch(QStringLiteral("onvif"),
                       QStringLiteral("also probe for ONVIF devices (WS-Discovery, as search --onvif), log in to "
                                      "those only ONVIF answered as USER with the same password to read their MAC, "
                                      "and re-address the listed ones through ONVIF (address, mask and gateway; "
                                      "their ports stay as they are)"));
        line.setNotes(QString::fromLatin1(kPasswordNotes));
        int exitCode = 0;
        if (!line.parse(args, &exitCode))
            return exitCode;
        SearchScope scope;
        if (!readSearchOptions(line, &scope, &exitCode))
            return exitCode;
        const QByteArray user = toLocalText(userOption(line));
        // sizes exists only to measure the UserName field. The name must leave room for a
        // terminating byte: with a 32-byte field, 31 bytes pass and 32 are refused.
        NET_COMMON_CONFIG sizes{};
        if (user.size() >= qsizetype(sizeof sizes.UserName))
            return line.usageError(QStringLiteral("--user %1 is too long (at most %2 bytes)")
                                       .arg(quotedInput(userOption(line)))
                                       .arg(sizeof sizes.UserName - 1));
        // These defaults hold unless the option is given; readNumber rejects values outside the
        // ranges shown in the help and ends the run with kUsageError.
        int probeTimeout = 500, verifyTime = 20000;
        if (line.isSet(QStringLiteral("probe-timeout"))
            && !line.readNumber(QStringLiteral("--probe-timeout"), line.value(QStringLiteral("probe-timeout")), 1,
                                60000, &probeTimeout))
            return kUsageError;
        if (line.isSet(QStringLiteral("verify-time"))
            && !line.readNumber(QStringLiteral("--verify-time"), line.value(QStringLiteral("verify-time")), 0,
                                600000, &verifyTime))
            return kUsageError;

        const QString path = line.argument(0);
        const AddressPlanFile file = readAddressPlanFile(path);
        // Every field is reported before anything can fail, so each exit path, including an
        // unusable file, still emits written false and the empty arrays.
        reportField(QStringLiteral("written"), false);
        reportField(QStringLiteral("devices"), QJsonArray());
        reportField(QStringLiteral("notFound"), QJsonArray());
        QJsonArray problems;
        for (const PlanProblem &problem : file.problems)
            problems.append(QJsonObject{{QStringLiteral("line"), problem.line}, {QStringLiteral("text"), problem.text}});
        reportField(QStringLiteral("problems"), problems);
        // When the file is unusable, every problem is printed. If there are no problems, the file
        // listed no device. Nothing has been searched or written yet.
        if (!file.usable()) {
            for (const PlanProblem &problem : file.problems)
                cliErr(QStringLiteral("%1: %2\n").arg(path, planProblemLine(problem)));
            if (file.problems.isEmpty())
                cliErr(QStringLiteral("%1: the file lists no device\n").arg(path));
            cliErr(QStringLiteral("quillmark-cli: nothing was written\n"));
            return 1;
        }
        QByteArray password;
        // The password is read only after the file has passed its checks, so a bad file ends the
        // run without reading it.
        if (!readDevicePassword(line, &password))
            return kUsageError;
        // Its length is checked before the search, so a password too long for the record ends the
        // run before anything is written.
        if (!passwordFitsNetRecord(password))
            return line.usageError(QStringLiteral("the password is too long (at most %1 bytes); nothing was written")
                                       .arg(kNetRecordPasswordBytes));

        const bool onvif = line.isSet(QStringLiteral("onvif"));
        QString onvifPassword = QString::fromUtf8(password);
        bool capReached = false;
        CommissionPlan plan(searchDevices(scope, onvif, userOption(line), onvifPassword, &capReached));
        // This UTF-8 copy was needed only for the ONVIF log-ins in the search; it is overwritten
        // as soon as the search returns.
        onvifPassword.fill(QLatin1Char('\0'));
        reportField(QStringLiteral("capReached"), capReached);
        // When capReached is set, the search stopped at its cap, so devices beyond it may be
        // missing and their rows can show as not found.
        if (capReached)
            cliWarn(QStringLiteral("quillmark-cli: %1\n").arg(searchCapText(int(plan.listed().size()))));
        // planFromFile matches the file's rows to the listed devices and checks each planned
        // address with an ICMP probe that waits up to probeTimeout ms at each address.
        const CommissionPlan::Status status = plan.planFromFile(file, icmpAddressProbe(probeTimeout));
        for (const PlanEntry &entry : plan.notFound()) {
            reportItem(QStringLiteral("notFound"), QJsonObject{{QStringLiteral("line"), entry.line},
                                                               {QStringLiteral("mac"), entry.mac}});
            cliErr(QStringLiteral("line %1\t%2\tnot found\n").arg(entry.line).arg(entry.mac));
        }
        // Any status other than Ready stops the run before apply. Each row is reported with its
        // check, and it counts as failed unless the address was Free or Unchanged.
        if (status != CommissionPlan::Status::Ready) {
            for (const CommissionRow &row : plan.rows()) {
                const bool free = row.check == CommissionRow::Check::Free || row.check == CommissionRow::Check::Unchanged;
                reportRow(plan, row, CommissionPlan::checkText(row), !free);
            }
            cliErr(QStringLiteral("quillmark-cli: %1\n").arg(CommissionPlan::statusText(status)));
            if (status != CommissionPlan::Status::NoDevices)
                cliErr(QStringLiteral("quillmark-cli: nothing was written\n"));
            return 1;
        }

        // apply hands the lambda each planned record. The lambda adds the user name, writes
        // without log-in and returns the device's code. It then zeroes the password in its local
        // copy, since the record holds the password.
        plan.apply(password, [&user](const NET_COMMON_CONFIG &planned) {
            NET_COMMON_CONFIG record = planned;
            copyField(record.UserName, user);
            const int code = writeNetRecordWithoutLogin(record);
            std::fill(std::begin(record.Password), std::end(record.Password), '\0');
            return code;
        });
        // The password is not used after apply, because verification only searches.
        password.fill('\0');
        reportField(QStringLiteral("written"), true);
        // Devices take a moment to answer at their new place; search until all do or time is up.
        QElapsedTimer verifying;
        // Each pass runs a fresh searchLan plus plan.onvifDevicesNow(), and its cap flag full is
        // ignored. Time is checked only after a search, so with verify-time 0 exactly one pass
        // runs, and the last pass can overrun the limit by one search.
        verifying.start();
        bool all = false;
        for (;;) {
            bool full = false;
            all = plan.verify(foundDevicesOf(searchLan(scope.waitMs, &full, scope.rangeAddresses))
                              + plan.onvifDevicesNow());
            if (all || verifying.elapsed() >= verifyTime)
                break;
            QThread::msleep(200);   // the searched devices limit how often one host may search
        }
        // Final rows combine outcome and verify text; any row that does not answer at its planned
        // address counts as a failure.
        for (const CommissionRow &row : plan.rows()) {
            reportRow(plan, row, CommissionPlan::outcomeText(row) + QLatin1Char('\t') + CommissionPlan::verifyText(row),
                      row.verify != CommissionRow::Verify::Answers);
        }
        // Exit 0 requires both that every row verified and that every MAC in the file was found.
        return all && plan.notFound().isEmpty() ? 0 : 1;
    });
