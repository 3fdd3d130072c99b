#pragma once
// The advanced network settings of one logged-in device: DNS (43), the mobile-phone port (60),
// DDNS (15 and 38), WiFi (66) and the wireless DHCP switch (37). Reads what the device's
// abilities (9) mark as supported, keeps a copy of every record as read, and writes back only
// the records that differ from their copy, in a fixed order. A record whose read failed is
// never written (it would be all zero apart from the user's change).
//
// Shared by the advanced settings dialog and `quillmark-cli config`. Every call blocks for up
// to its time-out.
#include "devices/records/ConfigRecords.h"

#include <QList>

#include <functional>

struct DeviceAbilities {
    bool ddns = false;
    bool dns = false;
    bool mobilePort = false;
    bool wifi = false;
};

// What load() reads (besides the abilities).
enum AdvancedPart : int {
    PART_DNS = 1,
    PART_MOBILE_PORT = 2,
    PART_DDNS = 4,
    PART_ALL = PART_DNS | PART_MOBILE_PORT | PART_DDNS,
};

// The read that ended a load, or Done.
enum class LoadFailure { Done,
                         Abilities,
                         Dns,
                         MobilePort,
                         DdnsTypes,
                         Ddns };

// The writes of a save, in their order.
enum class SaveStep { Dns,
                      MobilePort,
                      Ddns,
                      Wifi,
                      Dhcp };

// Texts for the dialog's boxes and the command line (sources; translated in context
// "CAdvanceDlg").
const char *loadFailureTitleSource(LoadFailure failure);
const char *loadFailureTextSource(LoadFailure failure);
const char *saveFailureTextSource(SaveStep step);

// Firmware built on or after 2012-06-22 has the wireless DHCP switch: its build time text
// "yyyy-mm-dd hh:mm:ss" (elements 0, 1, 2, 4, 5, 6) compares greater than "2012-06-22".
bool isNewerFirmware(const int32_t (&buildTime)[8]);

struct SaveOutcome {
    QList<SaveStep> written;   // writes the device took (restart or not)
    QList<SaveStep> failed;
    bool restartNeeded = false;   // at least one write answered -11401
};

class AdvancedSettings {
public:
    explicit AdvancedSettings(int loginId);

    // Reads the abilities, then each part of parts the device supports, in the order DNS,
    // mobile port, DDNS types, DDNS. Stops at the first failed read.
    LoadFailure load(int parts = PART_ALL);
    const DeviceAbilities &abilities() const { return m_abilities; }

    // Reads the WiFi record and, for newer firmware, the DHCP record. False when the WiFi read
    // failed: then neither is written by save(). A DHCP read that fails alone leaves the WiFi
    // record loaded without the DHCP switch (hasDhcpSwitch() false, the DHCP record never
    // written). Once loaded, later calls keep the working copies (the user's edits) and read
    // nothing.
    bool loadWifi(bool newerFirmware);
    bool wifiLoaded() const { return m_wifiLoaded; }
    bool hasDhcpSwitch() const { return m_dhcpLoaded; }

    // The working copies, edited by the caller.
    CONFIG_DNS dns{};
    CONFIG_MOBILE_PORT mobilePort{};
    CONFIG_DDNS_TYPES ddnsTypes{};
    CONFIG_DDNS ddns{};
    CONFIG_WIFI wifi{};
    CONFIG_DHCP dhcp{};

    // The writes save() would make now.
    QList<SaveStep> pendingWrites() const;

    // Writes every changed record that was read, in the order of SaveStep. A failure is
    // reported through onFailure(step, result) and the next write follows. A record the device
    // took becomes the new copy.
    SaveOutcome save(const std::function<void(SaveStep, int)> &onFailure = {});

    // Restarts the device (after a save that needs it). True when the device took it.
    bool reboot();

private:
    template <typename Record>
    bool readRecord(int command, Record *record, int timeoutMs);

    int m_loginId;
    DeviceAbilities m_abilities;
    bool m_dnsLoaded = false;
    bool m_mobileLoaded = false;
    bool m_ddnsLoaded = false;
    bool m_wifiLoaded = false;
    bool m_dhcpLoaded = false;
    CONFIG_DNS m_keptDns{};
    CONFIG_MOBILE_PORT m_keptMobilePort{};
    CONFIG_DDNS m_keptDdns{};
    CONFIG_WIFI m_keptWifi{};
    CONFIG_DHCP m_keptDhcp{};
};
