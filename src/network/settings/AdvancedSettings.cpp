/*
 * Reads, compares and writes one device's advanced network records through the device SDK, and
 * supplies the untranslated texts for load and save failures. load() and loadWifi() fill the
 * public working copies and a private kept copy of each record, pendingWrites() compares the two
 * byte by byte, and save() writes only the differing ones and refreshes their kept copies. The
 * loaded flags gate every write, so a record must have been read by this object before it can be
 * saved. All calls go through deviceSdk() with the login ID given at construction.
 */
#include "network/settings/AdvancedSettings.h"

#include "devices/sdk/DeviceSdk.h"
#include "network/settings/AdvancedRecords.h"

#include <QtGlobal>

#include <cstdio>
#include <cstring>

namespace {

// Passed as the channel argument of every read and write here.
constexpr int kChannel = -1;
constexpr int kAbilityTimeoutMs = 5000;
constexpr int kReadTimeoutMs = 3000;
constexpr int kWifiReadTimeoutMs = 8000;
constexpr int kWriteTimeoutMs = 8000;
constexpr int kRebootTimeoutMs = 8000;

}   // namespace

// Only the ability and DNS failures are titled as errors; every other value, Done included, gets
// the prompt title.
const char *loadFailureTitleSource(LoadFailure failure)
{
    switch (failure) {
    case LoadFailure::Abilities:
    case LoadFailure::Dns:
        return QT_TRANSLATE_NOOP("CAdvanceDlg", "Error");
    default:
        return QT_TRANSLATE_NOOP("CAdvanceDlg", "Prompt");
    }
}

const char *loadFailureTextSource(LoadFailure failure)
{
    switch (failure) {
    case LoadFailure::Abilities: return QT_TRANSLATE_NOOP("CAdvanceDlg", "Get Ability Failed.");
    case LoadFailure::Dns: return QT_TRANSLATE_NOOP("CAdvanceDlg", "Get DNS Config Failed.");
    case LoadFailure::MobilePort: return QT_TRANSLATE_NOOP("CAdvanceDlg", "Get Mobile Config Failed.");
    case LoadFailure::DdnsTypes: return QT_TRANSLATE_NOOP("CAdvanceDlg", "Get DDNS ABility Failed.");
    case LoadFailure::Ddns: return QT_TRANSLATE_NOOP("CAdvanceDlg", "Get DDNS Config Failed.");
    case LoadFailure::Done: break;
    }
    // Reached for Done and for any value outside the enumerators.
    return "";
}

const char *saveFailureTextSource(SaveStep step)
{
    switch (step) {
    case SaveStep::Dns: return QT_TRANSLATE_NOOP("CAdvanceDlg", "Set DNS Config Failed.");
    case SaveStep::MobilePort: return QT_TRANSLATE_NOOP("CAdvanceDlg", "Set Mobile Config Failed.");
    case SaveStep::Ddns: return QT_TRANSLATE_NOOP("CAdvanceDlg", "Set DDNS Config Failed.");
    case SaveStep::Wifi: return QT_TRANSLATE_NOOP("CAdvanceDlg", "Set WIFI Config Failed.");
    case SaveStep::Dhcp: return QT_TRANSLATE_NOOP("CAdvanceDlg", "Set DHCP Config Failed.");
    }
    return "";
}

bool isNewerFirmware(const int32_t (&buildTime)[8])
{
    char text[96];
    // Element 3 is skipped. The result is longer than "2012-06-22", so a build on that day itself
    // compares greater: "2012-06-22 00:00:00" counts as newer, "2012-06-21 23:59:59" does not.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", buildTime[0], buildTime[1],
                  buildTime[2], buildTime[4], buildTime[5], buildTime[6]);
    return std::strcmp(text, "2012-06-22") > 0;
}

AdvancedSettings::AdvancedSettings(int loginId) : m_loginId(loginId) {}

template <typename Record>
bool AdvancedSettings::readRecord(int command, Record *record, int timeoutMs)
{
    // Reading into a local means a failed read leaves *record as it was.
    Record read{};
    int returned = 0;
    const int result = deviceSdk().SdkReadConfig(m_loginId, command, kChannel, &read,
                                                 int(sizeof read), &returned, timeoutMs);
    // The DDNS types count a result of 0 as success; every other record needs more than 0.
    const bool ok = command == CMD_DDNS_TYPES ? result >= 0 : result > 0;
    if (ok)
        *record = read;
    return ok;
}

LoadFailure AdvancedSettings::load(int parts)
{
    // Everything is cleared first, so a part that is skipped or fails reads as unloaded; parts
    // loaded before a failure keep their data and flags and can still be saved. The WiFi and DHCP
    // state is not touched here.
    dns = {};
    mobilePort = {};
    ddnsTypes = {};
    ddns = {};
    m_keptDns = {};
    m_keptMobilePort = {};
    m_keptDdns = {};
    m_dnsLoaded = m_mobileLoaded = m_ddnsLoaded = false;
    m_abilities = {};

    CONFIG_ABILITY ability{};
    if (!readRecord(CMD_ABILITY, &ability, kAbilityTimeoutMs))
        return LoadFailure::Abilities;
    m_abilities.ddns = ability.bDDNS != 0;
    m_abilities.dns = ability.bDNS != 0;
    m_abilities.mobilePort = ability.bMobilePort != 0;
    m_abilities.wifi = ability.bWifi != 0;

    if (m_abilities.dns && (parts & PART_DNS)) {
        if (!readRecord(CMD_DNS, &dns, kReadTimeoutMs))
            return LoadFailure::Dns;
        m_keptDns = dns;
        m_dnsLoaded = true;
    }
    if (m_abilities.mobilePort && (parts & PART_MOBILE_PORT)) {
        if (!readRecord(CMD_MOBILE_PORT, &mobilePort, kReadTimeoutMs))
            return LoadFailure::MobilePort;
        m_keptMobilePort = mobilePort;
        m_mobileLoaded = true;
    }
    if (m_abilities.ddns && (parts & PART_DDNS)) {
        if (!readRecord(CMD_DDNS_TYPES, &ddnsTypes, kReadTimeoutMs))
            return LoadFailure::DdnsTypes;
        if (!readRecord(CMD_DDNS, &ddns, kReadTimeoutMs))
            return LoadFailure::Ddns;
        m_keptDdns = ddns;
        m_ddnsLoaded = true;
    }
    return LoadFailure::Done;
}

bool AdvancedSettings::loadWifi(bool newerFirmware)
{
    if (m_wifiLoaded)
        return true;
    // The DHCP record only adds the wireless interface's DHCP switch: without it the WiFi
    // record is still edited, and the switch neither shown nor written.
    CONFIG_DHCP readDhcp{};
    // The && skips the DHCP read entirely for older firmware; it runs before the WiFi read, but
    // its result is kept only if the WiFi read also succeeds.
    const bool dhcpRead = newerFirmware && readRecord(CMD_DHCP, &readDhcp, kWifiReadTimeoutMs);
    CONFIG_WIFI readWifi{};
    if (!readRecord(CMD_WIFI, &readWifi, kWifiReadTimeoutMs))
        return false;
    // The kept copy equals the working copy here, so nothing is pending until the caller edits
    // wifi.
    wifi = m_keptWifi = readWifi;
    if (dhcpRead) {
        dhcp = m_keptDhcp = readDhcp;
        m_dhcpLoaded = true;
    }
    m_wifiLoaded = true;
    return true;
}

QList<SaveStep> AdvancedSettings::pendingWrites() const
{
    QList<SaveStep> steps;
    if (m_dnsLoaded && !sameRecord(dns, m_keptDns))
        steps << SaveStep::Dns;
    if (m_mobileLoaded && !sameRecord(mobilePort, m_keptMobilePort))
        steps << SaveStep::MobilePort;
    if (m_ddnsLoaded && !sameRecord(ddns, m_keptDdns))
        steps << SaveStep::Ddns;
    if (m_abilities.wifi && m_wifiLoaded && !sameRecord(wifi, m_keptWifi))
        steps << SaveStep::Wifi;
    if (m_abilities.wifi && m_dhcpLoaded && !sameRecord(dhcp, m_keptDhcp))
        steps << SaveStep::Dhcp;
    return steps;
}

SaveOutcome AdvancedSettings::save(const std::function<void(SaveStep, int)> &onFailure)
{
    SaveOutcome outcome;
    auto write = [&](SaveStep step, int command, const auto &record, auto &kept) {
        const int result = deviceSdk().SdkWriteConfig(m_loginId, command, kChannel, &record,
                                                      int(sizeof record), kWriteTimeoutMs);
        // SDK_SAVED_RESTART_NEEDED is a negative code, so it is accepted on its own beside the
        // positive results.
        if (result == SDK_SAVED_RESTART_NEEDED || result > 0) {
            outcome.restartNeeded = outcome.restartNeeded || result == SDK_SAVED_RESTART_NEEDED;
            outcome.written << step;
            // Updating the kept copy makes pendingWrites() drop this record; a failed write leaves
            // it unchanged, so the record stays pending for the next save().
            kept = record;
            return;
        }
        outcome.failed << step;
        if (onFailure)
            onFailure(step, result);
    };
    // The list is taken once before the first write, so the writes follow the SaveStep order fixed
    // by pendingWrites().
    for (const SaveStep step : pendingWrites()) {
        switch (step) {
        case SaveStep::Dns: write(step, CMD_DNS, dns, m_keptDns); break;
        case SaveStep::MobilePort: write(step, CMD_MOBILE_PORT, mobilePort, m_keptMobilePort); break;
        case SaveStep::Ddns: write(step, CMD_DDNS, ddns, m_keptDdns); break;
        case SaveStep::Wifi: write(step, CMD_WIFI, wifi, m_keptWifi); break;
        case SaveStep::Dhcp: write(step, CMD_DHCP, dhcp, m_keptDhcp); break;
        }
    }
    return outcome;
}

bool AdvancedSettings::reboot()
{
    // Any non-zero SDK result counts as taken.
    return deviceSdk().SdkReboot(m_loginId, 0, kRebootTimeoutMs) != 0;
}
