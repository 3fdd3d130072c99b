/*
 * Converts the WiFi client record to and from the form's values, asks the device for an
 * access-point scan, and maps signal levels and scan errors to text sources. applyWifiValues
 * checks the gateway before writing anything. It then puts in the form's values and, when an
 * access point is picked, that point's texts over them.
 */
#include "network/settings/WifiSettings.h"

#include "devices/sdk/DeviceSdk.h"
#include "network/settings/AdvancedRecords.h"

namespace {
constexpr int kScanTimeoutMs = 8000;
}

WifiValues wifiValues(const CONFIG_WIFI &record)
{
    WifiValues values;
    values.enabled = record.bEnable != 0;
    values.ssid = fieldText(record.szSSID);
    // Any stored key type other than hex reads back as ASCII.
    values.keyTypeIndex = record.nKeyType == WIFI_KEY_HEX ? WIFI_KEY_HEX : WIFI_KEY_ASCII;
    values.key = fieldText(record.szKey);
    values.address = ipv4FromBytes(record.HostIP);
    values.mask = ipv4FromBytes(record.Submask);
    values.gateway = ipv4FromBytes(record.Gateway);
    return values;
}

bool applyWifiValues(CONFIG_WIFI &record, const WifiValues &values, const CONFIG_WIFI_AP *picked)
{
    // Checked first, so a false return leaves record untouched.
    if (!gatewayInSubnet(values.address, values.mask, values.gateway))
        return false;
    record.bEnable = values.enabled ? 1 : 0;
    copyField(record.szSSID, values.ssid);
    const bool hexChosen = values.keyTypeIndex == WIFI_KEY_HEX;
    // The record's own encryption decides here: WEP, enabled, with hex chosen gives hex; the same
    // with WiFi disabled gives ASCII.
    record.nKeyType = isWepEncryption(fieldText(record.szEncrypType)) && hexChosen && values.enabled
                        ? WIFI_KEY_HEX
                        : WIFI_KEY_ASCII;
    copyField(record.szKey, values.key);
    ipv4ToBytes(values.address, record.HostIP);
    ipv4ToBytes(values.mask, record.Submask);
    ipv4ToBytes(values.gateway, record.Gateway);
    if (picked) {
        const QByteArray encryption = fieldText(picked->szEncrypType);
        // With a picked point, its encryption decides instead, and the enabled switch is not
        // consulted.
        record.nKeyType = isWepEncryption(encryption) && hexChosen ? WIFI_KEY_HEX : WIFI_KEY_ASCII;
        record.nChannel = 0;
        copyField(record.szAuth, fieldText(picked->szAuth));
        copyField(record.szEncrypType, encryption);
        // Overwrites the SSID copied from values above.
        copyField(record.szSSID, fieldText(picked->szSSID));
        copyField(record.szNetType, fieldText(picked->szNetType));
    }
    return true;
}

int readWifiScan(int loginId, CONFIG_WIFI_SCAN *scan)
{
    *scan = {};
    int returned = 0;
    // Blocks for up to kScanTimeoutMs.
    const int result = deviceSdk().SdkReadConfig(loginId, CMD_WIFI_SCAN, -1, scan, int(sizeof *scan),
                                                 &returned, kScanTimeoutMs);
    // A failed read leaves scan zeroed, so no partial list reaches the caller.
    if (result < 1)
        *scan = {};
    return result;
}

const char *wifiSignalWordSource(int level)
{
    switch (level) {
    case 1: return QT_TRANSLATE_NOOP("SysNetWifiDlg", "Very Low");
    case 2: return QT_TRANSLATE_NOOP("SysNetWifiDlg", "Low");
    case 3: return QT_TRANSLATE_NOOP("SysNetWifiDlg", "Good");
    case 4: return QT_TRANSLATE_NOOP("SysNetWifiDlg", "Very Good");
    case 5: return QT_TRANSLATE_NOOP("SysNetWifiDlg", "Excellent");
    default: return QT_TRANSLATE_NOOP("SysNetWifiDlg", "No Signal");
    }
}

const char *wifiScanErrorSource(int result)
{
    switch (result) {
    // Unlisted SDK results fall to the generic "Get Config failed!" text.
    case SDK_ERR_GENERIC:
        return QT_TRANSLATE_NOOP("SysNetWifiDlg", "Please select the devices to configure(Same type)");
    case SDK_ERR_NOT_SUPPORTED: return QT_TRANSLATE_NOOP("SysNetWifiDlg", "No Power");
    default: return QT_TRANSLATE_NOOP("SysNetWifiDlg", "Get Config failed!");
    }
}
