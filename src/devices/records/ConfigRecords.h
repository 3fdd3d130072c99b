#pragma once
// Configuration records exchanged with a device by command number (SdkReadConfig /
// SdkWriteConfig). Little-endian integers, IPv4 addresses as four bytes first octet first,
// NUL-terminated 8-bit text inside fixed widths. Zero-fill before use (`CONFIG_DNS dns{};`) and
// copy whole. Command 20 (NET_COMMON_CONFIG) and 61 (UPGRADE_INFO) live in DeviceRecords.h.
#include "devices/records/DeviceRecords.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

// Configuration command numbers, one per record.
enum SdkCommand : int {
    CMD_ABILITY = 9,
    CMD_DDNS_TYPES = 15,
    CMD_NET_COMMON = 20,
    CMD_FACTORY_RESET = 33,
    CMD_DHCP = 37,
    CMD_DDNS = 38,
    CMD_DNS = 43,
    CMD_MOBILE_PORT = 60,
    CMD_UPGRADE_INFO = 61,
    CMD_WIFI = 66,
    CMD_WIFI_SCAN = 67,
};

struct CONFIG_ABILITY {   // what the device supports, command 9, 198 bytes
    uint8_t reserved0[40];
    uint8_t bDDNS;   // non-zero = supported
    uint8_t reserved41[4];
    uint8_t bDNS;
    uint8_t reserved46[2];
    uint8_t bMobilePort;
    uint8_t reserved49[2];
    uint8_t bWifi;
    uint8_t reserved52[146];
};

constexpr int DDNS_TYPE_MAX = 5;

struct CONFIG_DDNS_TYPES {   // DDNS providers offered, command 15, 324 bytes
    int32_t nCount;          // names in use, at most DDNS_TYPE_MAX
    char szTypeName[DDNS_TYPE_MAX][64];
};

constexpr int FACTORY_RESET_FLAGS = 10;

struct CONFIG_FACTORY_RESET {              // factory reset request, command 33, 11 bytes
    uint8_t bFlags[FACTORY_RESET_FLAGS];   // one per configuration part; 1 = restore it
    uint8_t reserved10;
};

constexpr int DHCP_INTERFACE_MAX = 5;
constexpr int DHCP_WIRELESS_INDEX = 2;   // the wireless interface's entry (byte 66)

struct CONFIG_DHCP_ENTRY {   // one interface, 33 bytes
    uint8_t bEnable;
    char szInterface[32];
};

struct CONFIG_DHCP {   // DHCP switch per interface, command 37, 165 bytes
    CONFIG_DHCP_ENTRY Interfaces[DHCP_INTERFACE_MAX];
};

struct CONFIG_DDNS_ENTRY {   // one DDNS provider's settings, 336 bytes
    uint8_t bEnable;
    uint8_t bOnline;       // reported by the device, never written
    char szTypeName[64];   // matches a name of CONFIG_DDNS_TYPES
    char szDomain[64];
    uint8_t reserved130[2];
    char szServerName[64];
    uint8_t reserved196[4];
    int32_t nServerPort;
    char szUserName[64];
    char szPassword[64];
    uint8_t reserved332[4];
};

constexpr int DDNS_ENTRY_MAX = 5;

struct CONFIG_DDNS {   // DDNS client settings, command 38, 1680 bytes
    CONFIG_DDNS_ENTRY Entries[DDNS_ENTRY_MAX];
};

struct CONFIG_DNS {   // DNS servers, command 43, 8 bytes
    uint8_t PrimaryDNS[4];
    uint8_t SecondaryDNS[4];
};

struct CONFIG_MOBILE_PORT {   // mobile-phone access port, command 60, 208 bytes
    uint8_t bEnable;
    uint8_t reserved1[71];
    int32_t nPort;
    uint8_t reserved76[132];
};

struct CONFIG_WIFI {   // WiFi client settings, command 66, 284 bytes
    uint8_t bEnable;
    char szSSID[36];
    uint8_t reserved37[3];
    int32_t nChannel;        // 0 when an access point is taken from a scan
    char szNetType[32];      // copied unchanged from the scan entry
    char szEncrypType[32];   // "WEP", "AES", ...
    char szAuth[32];
    int32_t nKeyType;   // 0 hex, 1 ASCII
    char szKey[128];
    uint8_t HostIP[4];
    uint8_t Submask[4];
    uint8_t Gateway[4];
};

struct CONFIG_WIFI_AP {   // one access point of a scan, 140 bytes
    char szSSID[36];
    int32_t nSignal;   // 0 (none) to 5 (excellent)
    int32_t nChannel;
    char szNetType[32];
    char szEncrypType[32];
    char szAuth[32];
};

constexpr int WIFI_SCAN_MAX = 32;

struct CONFIG_WIFI_SCAN {   // access points in reach, command 67, 4484 bytes
    int32_t nCount;         // entries in use, at most WIFI_SCAN_MAX
    CONFIG_WIFI_AP AccessPoints[WIFI_SCAN_MAX];
};

// Size of the record of a configuration command, 0 for a command without one.
constexpr int configRecordSize(int command)
{
    switch (command) {
    case CMD_ABILITY: return sizeof(CONFIG_ABILITY);
    case CMD_DDNS_TYPES: return sizeof(CONFIG_DDNS_TYPES);
    case CMD_NET_COMMON: return sizeof(NET_COMMON_CONFIG);
    case CMD_FACTORY_RESET: return sizeof(CONFIG_FACTORY_RESET);
    case CMD_DHCP: return sizeof(CONFIG_DHCP);
    case CMD_DDNS: return sizeof(CONFIG_DDNS);
    case CMD_DNS: return sizeof(CONFIG_DNS);
    case CMD_MOBILE_PORT: return sizeof(CONFIG_MOBILE_PORT);
    case CMD_UPGRADE_INFO: return sizeof(UPGRADE_INFO);
    case CMD_WIFI: return sizeof(CONFIG_WIFI);
    case CMD_WIFI_SCAN: return sizeof(CONFIG_WIFI_SCAN);
    default: return 0;
    }
}

// The layouts are a contract with the devices: check them here.
#define QM_CHECK_OFFSET(type, field, offset) \
    static_assert(offsetof(type, field) == (offset), #type "::" #field " offset")

static_assert(sizeof(CONFIG_ABILITY) == 198);
QM_CHECK_OFFSET(CONFIG_ABILITY, bDDNS, 40);
QM_CHECK_OFFSET(CONFIG_ABILITY, bDNS, 45);
QM_CHECK_OFFSET(CONFIG_ABILITY, bMobilePort, 48);
QM_CHECK_OFFSET(CONFIG_ABILITY, bWifi, 51);

static_assert(sizeof(CONFIG_DDNS_TYPES) == 324);
QM_CHECK_OFFSET(CONFIG_DDNS_TYPES, szTypeName, 4);

static_assert(sizeof(CONFIG_FACTORY_RESET) == 11);

static_assert(sizeof(CONFIG_DHCP_ENTRY) == 33);
static_assert(sizeof(CONFIG_DHCP) == 165);
static_assert(offsetof(CONFIG_DHCP, Interfaces) + DHCP_WIRELESS_INDEX * sizeof(CONFIG_DHCP_ENTRY)
                  == 66,
              "wireless DHCP switch at byte 66");

static_assert(sizeof(CONFIG_DDNS_ENTRY) == 336);
QM_CHECK_OFFSET(CONFIG_DDNS_ENTRY, bOnline, 1);
QM_CHECK_OFFSET(CONFIG_DDNS_ENTRY, szTypeName, 2);
QM_CHECK_OFFSET(CONFIG_DDNS_ENTRY, szDomain, 66);
QM_CHECK_OFFSET(CONFIG_DDNS_ENTRY, szServerName, 132);
QM_CHECK_OFFSET(CONFIG_DDNS_ENTRY, nServerPort, 200);
QM_CHECK_OFFSET(CONFIG_DDNS_ENTRY, szUserName, 204);
QM_CHECK_OFFSET(CONFIG_DDNS_ENTRY, szPassword, 268);
static_assert(sizeof(CONFIG_DDNS) == 1680);

static_assert(sizeof(CONFIG_DNS) == 8);
QM_CHECK_OFFSET(CONFIG_DNS, SecondaryDNS, 4);

static_assert(sizeof(CONFIG_MOBILE_PORT) == 208);
QM_CHECK_OFFSET(CONFIG_MOBILE_PORT, nPort, 72);

static_assert(sizeof(CONFIG_WIFI) == 284);
QM_CHECK_OFFSET(CONFIG_WIFI, szSSID, 1);
QM_CHECK_OFFSET(CONFIG_WIFI, nChannel, 40);
QM_CHECK_OFFSET(CONFIG_WIFI, szNetType, 44);
QM_CHECK_OFFSET(CONFIG_WIFI, szEncrypType, 76);
QM_CHECK_OFFSET(CONFIG_WIFI, szAuth, 108);
QM_CHECK_OFFSET(CONFIG_WIFI, nKeyType, 140);
QM_CHECK_OFFSET(CONFIG_WIFI, szKey, 144);
QM_CHECK_OFFSET(CONFIG_WIFI, HostIP, 272);
QM_CHECK_OFFSET(CONFIG_WIFI, Submask, 276);
QM_CHECK_OFFSET(CONFIG_WIFI, Gateway, 280);

static_assert(sizeof(CONFIG_WIFI_AP) == 140);
QM_CHECK_OFFSET(CONFIG_WIFI_AP, nSignal, 36);
QM_CHECK_OFFSET(CONFIG_WIFI_AP, szNetType, 44);
QM_CHECK_OFFSET(CONFIG_WIFI_AP, szEncrypType, 76);
QM_CHECK_OFFSET(CONFIG_WIFI_AP, szAuth, 108);
static_assert(sizeof(CONFIG_WIFI_SCAN) == 4484);
QM_CHECK_OFFSET(CONFIG_WIFI_SCAN, AccessPoints, 4);
#undef QM_CHECK_OFFSET

static_assert(std::is_trivially_copyable_v<CONFIG_DDNS>);
static_assert(std::is_trivially_copyable_v<CONFIG_WIFI_SCAN>);
