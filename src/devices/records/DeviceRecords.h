#pragma once
// Fixed-layout device records exchanged with the device SDK. Little-endian, 32-bit integers,
// NUL-terminated 8-bit text inside fixed widths. Every record is zero-filled when created
// (value-initialise: `DEV_INFO info{};`) and copied whole.
#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

struct SDK_CONFIG_NET_COMMON_V2 {   // one LAN search answer, 560 bytes
    char HostName[64];
    uint8_t HostIP[4];   // a.b.c.d, first octet first
    uint8_t Submask[4];
    uint8_t Gateway[4];
    uint8_t reserved76[160];
    int32_t HttpPort;
    int32_t TCPPort;
    int32_t ExtraParams[6];
    uint8_t ExtraFlag;
    char Mac[32];
    char SerialNo[32];
    uint8_t reserved333[11];
    char SoftwareVersion[64];
    uint8_t reserved408[64];
    int32_t BuildTime[8];   // year, month, day, -, hour, minute, second, -
    uint8_t SourceIP[4];    // set by the SDK: the answer's UDP source, 0 unknown
    uint8_t reserved508[52];
};

struct NET_COMMON_CONFIG {   // network configuration, command 20, 400 bytes
    char HostName[64];
    uint8_t HostIP[4];
    uint8_t Submask[4];
    uint8_t Gateway[4];
    int32_t HttpPort;
    int32_t TCPPort;
    int32_t ExtraParams[6];
    uint8_t ExtraFlag;
    char Mac[32];
    char UserName[32];   // only in a write without log-in
    uint8_t reserved173[32];
    char Password[32];   // only in a write without log-in
    uint8_t reserved237[32];
    char ClientMac[32];   // the PC's interface MAC, network panel writes only
    uint8_t reserved301[3];
    int32_t WriteFlag;   // 1 in every write without log-in
    uint8_t reserved308[92];
};

struct DEVICE_INFO_BLOCK {   // filled by a log-in, 832 bytes
    char SoftwareVersion[64];
    uint8_t reserved64[128];
    int32_t BuildTime[8];
    char SerialNo[108];
    int32_t DeviceType;
    char ModelName[496];
};

struct DEV_INFO {       // the per-device record, 1620 bytes
    int32_t nIndex;     // row in the device table
    int32_t lLoginID;   // > 0 while logged in
    int32_t nPort;      // log-in port (low 16 bits used)
    char szIP[16];
    char szUserName[12];
    char szPassword[12];
    NET_COMMON_CONFIG NetCommon;
    char szCloudID[64];
    char szProgramPath[256];
    DEVICE_INFO_BLOCK DeviceInfo;
    uint8_t bPatch;
    uint8_t reserved1605[15];
};

struct UPGRADE_INFO {   // upgrade information, command 61, 264 bytes
    uint8_t reserved0[64];
    char szHardware[64];   // board hardware name
    char szVendor[64];
    uint32_t dwLogoStart;   // logo partition in flash; 0 = not given
    uint32_t dwLogoEnd;
    uint8_t reserved200[64];
};

// The layouts are a contract with the devices and with stored copies: check them here.
#define QM_CHECK_OFFSET(type, field, offset) \
    static_assert(offsetof(type, field) == (offset), #type "::" #field " offset")

static_assert(sizeof(SDK_CONFIG_NET_COMMON_V2) == 560);
QM_CHECK_OFFSET(SDK_CONFIG_NET_COMMON_V2, HostIP, 64);
QM_CHECK_OFFSET(SDK_CONFIG_NET_COMMON_V2, Submask, 68);
QM_CHECK_OFFSET(SDK_CONFIG_NET_COMMON_V2, Gateway, 72);
QM_CHECK_OFFSET(SDK_CONFIG_NET_COMMON_V2, HttpPort, 236);
QM_CHECK_OFFSET(SDK_CONFIG_NET_COMMON_V2, TCPPort, 240);
QM_CHECK_OFFSET(SDK_CONFIG_NET_COMMON_V2, ExtraParams, 244);
QM_CHECK_OFFSET(SDK_CONFIG_NET_COMMON_V2, ExtraFlag, 268);
QM_CHECK_OFFSET(SDK_CONFIG_NET_COMMON_V2, Mac, 269);
QM_CHECK_OFFSET(SDK_CONFIG_NET_COMMON_V2, SerialNo, 301);
QM_CHECK_OFFSET(SDK_CONFIG_NET_COMMON_V2, SoftwareVersion, 344);
QM_CHECK_OFFSET(SDK_CONFIG_NET_COMMON_V2, BuildTime, 472);

static_assert(sizeof(NET_COMMON_CONFIG) == 400);
QM_CHECK_OFFSET(NET_COMMON_CONFIG, HostIP, 64);
QM_CHECK_OFFSET(NET_COMMON_CONFIG, HttpPort, 76);
QM_CHECK_OFFSET(NET_COMMON_CONFIG, TCPPort, 80);
QM_CHECK_OFFSET(NET_COMMON_CONFIG, ExtraParams, 84);
QM_CHECK_OFFSET(NET_COMMON_CONFIG, ExtraFlag, 108);
QM_CHECK_OFFSET(NET_COMMON_CONFIG, Mac, 109);
QM_CHECK_OFFSET(NET_COMMON_CONFIG, UserName, 141);
QM_CHECK_OFFSET(NET_COMMON_CONFIG, Password, 205);
QM_CHECK_OFFSET(NET_COMMON_CONFIG, ClientMac, 269);
QM_CHECK_OFFSET(NET_COMMON_CONFIG, WriteFlag, 304);

static_assert(sizeof(DEVICE_INFO_BLOCK) == 832);
QM_CHECK_OFFSET(DEVICE_INFO_BLOCK, BuildTime, 192);
QM_CHECK_OFFSET(DEVICE_INFO_BLOCK, SerialNo, 224);
QM_CHECK_OFFSET(DEVICE_INFO_BLOCK, DeviceType, 332);
QM_CHECK_OFFSET(DEVICE_INFO_BLOCK, ModelName, 336);

static_assert(sizeof(DEV_INFO) == 1620);
QM_CHECK_OFFSET(DEV_INFO, szIP, 12);
QM_CHECK_OFFSET(DEV_INFO, szUserName, 28);
QM_CHECK_OFFSET(DEV_INFO, szPassword, 40);
QM_CHECK_OFFSET(DEV_INFO, NetCommon, 52);
QM_CHECK_OFFSET(DEV_INFO, szCloudID, 452);
QM_CHECK_OFFSET(DEV_INFO, szProgramPath, 516);
QM_CHECK_OFFSET(DEV_INFO, DeviceInfo, 772);
QM_CHECK_OFFSET(DEV_INFO, bPatch, 1604);
static_assert(sizeof(UPGRADE_INFO) == 264);
QM_CHECK_OFFSET(UPGRADE_INFO, szHardware, 64);
QM_CHECK_OFFSET(UPGRADE_INFO, szVendor, 128);
QM_CHECK_OFFSET(UPGRADE_INFO, dwLogoStart, 192);
QM_CHECK_OFFSET(UPGRADE_INFO, dwLogoEnd, 196);
#undef QM_CHECK_OFFSET

static_assert(std::is_trivially_copyable_v<DEV_INFO>);
static_assert(std::is_trivially_copyable_v<SDK_CONFIG_NET_COMMON_V2>);

// ---- Helpers on the records (DeviceRecords.cpp) ----
// The text of a fixed-width field: up to the first NUL, never past the field.
template <size_t N>
QByteArray fieldText(const char (&field)[N])
{
    return QByteArray(field, qsizetype(strnlen(field, N)));
}

// Copies text into a fixed-width field, cut to N - 1 bytes; the rest of the field is zeroed, so
// the field always stays terminated.
template <size_t N>
void copyField(char (&field)[N], const char *text, size_t length)
{
    const size_t n = std::min(length, N - 1);
    if (n)
        memcpy(field, text, n);
    memset(field + n, 0, N - n);
}
template <size_t N>
void copyField(char (&field)[N], const QByteArray &text)
{
    copyField(field, text.constData(), size_t(text.size()));
}
template <size_t N>
void copyField(char (&field)[N], const char *text)
{
    copyField(field, text, text ? strnlen(text, N) : 0);
}
// Copies text into a field the reader takes by its width (fieldText): all N bytes may be text,
// without a terminator; the rest of the field is zeroed. The caller makes sure the text fits.
template <size_t N>
void copyWholeField(char (&field)[N], const QByteArray &text)
{
    const size_t n = std::min(size_t(text.size()), N);
    if (n)
        memcpy(field, text.constData(), n);
    memset(field + n, 0, N - n);
}

// A search record as the per-device record of table row `row`.
DEV_INFO DevInfoFromSearchRecord(const SDK_CONFIG_NET_COMMON_V2 &record, int row);
// The cloud ID of a search record: its serial number, or the one derived from its MAC.
QByteArray CloudIdOfSearchRecord(const SDK_CONFIG_NET_COMMON_V2 &record);
// The 16-character cloud ID derived from a MAC text such as "00:12:34:56:78:9a".
QByteArray CloudIdFromMac(const QByteArray &mac);
// "yyyy-mm-dd" of BuildTime's year, month and day.
QString BuildDateText(const int32_t (&buildTime)[8]);

// Registers both records with the meta-type system under the names "DEV_INFO" and
// "SDK_CONFIG_NET_COMMON_V2" (needed to pass them through queued signals). Idempotent.
void registerDevInfoMetaType();
void registerSearchRecordMetaType();

Q_DECLARE_METATYPE(DEV_INFO)
Q_DECLARE_METATYPE(SDK_CONFIG_NET_COMMON_V2)
