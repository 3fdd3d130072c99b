#pragma once
// The WiFi client record (command 66) as the WiFi dialog and `quillmark-cli config` edit it,
// and the device's access-point scan (command 67).
#include "base/Ipv4Address.h"
#include "devices/records/ConfigRecords.h"

#include <QByteArray>

// What the user set: the form's values, addresses already checked.
struct WifiValues {
    bool enabled = false;
    QByteArray ssid;
    int keyTypeIndex = 1;   // the key-type choice: WIFI_KEY_HEX or WIFI_KEY_ASCII
    QByteArray key;
    Ipv4Word address = 0;
    Ipv4Word mask = 0;
    Ipv4Word gateway = 0;
};

// The values as the record holds them (the key type as stored).
WifiValues wifiValues(const CONFIG_WIFI &record);

// Puts values into record. The key type becomes hex only for a "WEP" record, enabled, with hex
// chosen; otherwise ASCII. With an access point picked from a scan, its SSID, security texts
// and network type replace the record's (the typed SSID included), the channel becomes 0 and
// the key type follows the choice for a "WEP" network, else ASCII.
// False, leaving record as it was, when the gateway lies outside the address's subnet.
bool applyWifiValues(CONFIG_WIFI &record, const WifiValues &values,
                     const CONFIG_WIFI_AP *picked = nullptr);

// Asks the device for the access points in reach (8 s). The SDK's result: > 0 on success.
int readWifiScan(int loginId, CONFIG_WIFI_SCAN *scan);

// Texts (sources; translated in context "SysNetWifiDlg").
// The word for a signal level 0-5; "No Signal" for any other value.
const char *wifiSignalWordSource(int level);
// Why a scan failed: -2, -11300, anything else.
const char *wifiScanErrorSource(int result);
