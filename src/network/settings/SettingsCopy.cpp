/*
 * Copies chosen groups of settings from one device to many rows of a DeviceTable, one row at a
 * time. copyTo holds the table's records for the whole job and sets each row's status from
 * outcomeText. copyToRow copies the row's record and borrows the shared session or logs in. It
 * then loads the groups through AdvancedSettings, notes the groups the device lacks, puts the
 * copied values in with applyTo and saves. outcomeText turns a CopyResult into the status text,
 * with failure texts translated in the "CAdvanceDlg" context.
 */
#include "network/settings/SettingsCopy.h"

#include "devices/DeviceRowCells.h"
#include "devices/session/LoginLogout.h"
#include "devices/session/LoginMessages.h"
#include "network/settings/AdvancedRecords.h"

#include <QStringList>

void SettingsCopy::shareSession(const char *address, int port, int loginId)
{
    sharedAddress = QByteArray(address);
    sharedPort = port;
    sharedLoginId = loginId;
}

QList<CopyResult> SettingsCopy::copyTo(const QList<int> &targetRows, const SettingsToCopy &settings)
{
    QList<CopyResult> results;
    rows.records().beginJob();   // a new search must not clear the rows while we write them
    for (int row : targetRows) {
        CopyResult result = copyToRow(row, settings);
        // A row whose record could not be copied gets no status text; its NoRecord result still
        // goes into the list.
        if (result.stage != CopyResult::Stage::NoRecord)
            rows.setRowStatus(row, COL_STATUS, outcomeText(result));
        results << result;
    }
    rows.records().endJob();
    return results;
}

CopyResult SettingsCopy::copyToRow(int row, const SettingsToCopy &settings)
{
    CopyResult result;
    result.row = row;
    DEV_INFO record{};
    // Returns with stage NoRecord before any status text is set.
    if (!rows.copyRowRecord(row, &record))
        return result;

    rows.setRowStatus(row, COL_STATUS, tr("Copying settings..."));
    bool ownSession = false;
    // The shared session is borrowed only when the row holds none and both address and port match;
    // ownSession stays false, so it is not logged out here.
    if (record.lLoginID < 1 && sharedLoginId > 0 && fieldText(record.szIP) == sharedAddress
        && record.nPort == sharedPort)
        record.lLoginID = sharedLoginId;
    // A failed login keeps the SDK's error for loginErrorText and skips the load and the write.
    if (record.lLoginID < 1) {
        int error = 0;
        if (!loginDevice(record, &error)) {
            result.stage = CopyResult::Stage::Login;
            result.loginError = error;
            return result;
        }
        ownSession = true;
    }

    AdvancedSettings target(record.lLoginID);
    // Only the groups in parts are read; a failure records which read failed and skips the write.
    result.loadFailure = target.load(settings.parts);
    if (result.loadFailure != LoadFailure::Done) {
        result.stage = CopyResult::Stage::Load;
    } else {
        const DeviceAbilities &abilities = target.abilities();
        // A group the device lacks is only noted; the other groups are still written, since
        // applyTo skips the lacking one too.
        if ((settings.parts & PART_DNS) && !abilities.dns)
            result.unsupported |= PART_DNS;
        if ((settings.parts & PART_MOBILE_PORT) && !abilities.mobilePort)
            result.unsupported |= PART_MOBILE_PORT;
        if ((settings.parts & PART_DDNS) && !abilities.ddns)
            result.unsupported |= PART_DDNS;
        applyTo(target, settings);
        result.saved = target.save();
        result.stage = CopyResult::Stage::Written;
    }
    // Reached on a load failure as well, so a session opened here never outlives the row's copy.
    if (ownSession)
        logoutDevice(record);
    return result;
}

void SettingsCopy::applyTo(AdvancedSettings &target, const SettingsToCopy &settings)
{
    const DeviceAbilities &abilities = target.abilities();
    if ((settings.parts & PART_DNS) && abilities.dns)
        setDnsServers(target.dns, primaryDns(settings.dns), secondaryDns(settings.dns));
    if ((settings.parts & PART_MOBILE_PORT) && abilities.mobilePort) {
        target.mobilePort.bEnable = settings.mobilePort.bEnable;
        target.mobilePort.nPort = settings.mobilePort.nPort;
    }
    if ((settings.parts & PART_DDNS) && abilities.ddns) {
        // Entries match by type name: a source entry whose type the target lacks (index -1) is
        // dropped, and target entries of other types keep their values.
        for (const CONFIG_DDNS_ENTRY &entry : settings.ddns.Entries) {
            const QByteArray type = fieldText(entry.szTypeName);
            const int index = findDdnsEntry(target.ddns, type);
            if (index >= 0)
                storeDdnsEntry(target.ddns.Entries[index], ddnsEntryValues(entry));
        }
    }
}

QString SettingsCopy::outcomeText(const CopyResult &result)
{
    auto advancedText = [](const char *source) {
        return QCoreApplication::translate("CAdvanceDlg", source);
    };
    switch (result.stage) {
    case CopyResult::Stage::NoRecord:
        return QString();
    case CopyResult::Stage::Login:
        return loginErrorText(result.loginError);
    case CopyResult::Stage::Load:
        return advancedText(loadFailureTextSource(result.loadFailure));
    case CopyResult::Stage::Written:
        break;
    }
    const SaveOutcome &saved = result.saved;
    QString text;
    // Failures come before every other outcome: each failed save step gives its own text, and the
    // texts are joined by spaces.
    if (!saved.failed.isEmpty()) {
        QStringList failures;
        for (SaveStep step : saved.failed)
            failures << advancedText(saveFailureTextSource(step));
        text = failures.join(QLatin1Char(' '));
    } else if (saved.restartNeeded) {
        text = tr("Settings copied; they work after a restart");
    } else if (saved.written.isEmpty()) {
        text = tr("Settings already the same");
    } else {
        text = tr("Settings copied");
    }
    if (result.unsupported) {
        QStringList groups;
        if (result.unsupported & PART_DNS)
            groups << tr("DNS");
        if (result.unsupported & PART_MOBILE_PORT)
            groups << tr("mobile port");
        if (result.unsupported & PART_DDNS)
            groups << tr("DDNS");
        // Unsupported DNS and DDNS after a clean save give "Settings copied (not offered by the
        // device: DNS, DDNS)".
        text += QLatin1Char(' ') + tr("(not offered by the device: %1)").arg(groups.join(QStringLiteral(", ")));
    }
    return text;
}
