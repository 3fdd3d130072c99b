/*
 * Turns a LAN search answer into the per-device record and derives values shown to people: a cloud
 * ID from the serial number or MAC, and a build date. DevInfoFromSearchRecord calls
 * CloudIdOfSearchRecord, which falls back to CloudIdFromMac.
 */
#include "devices/records/DeviceRecords.h"

#include <QCryptographicHash>

#include <cstdio>

DEV_INFO DevInfoFromSearchRecord(const SDK_CONFIG_NET_COMMON_V2 &record, int row)
{
    // Value-initialised, so the password and every field not copied below stay zero.
    DEV_INFO info{};
    info.nIndex = row;
    info.nPort = record.TCPPort;
    std::snprintf(info.szIP, sizeof info.szIP, "%d.%d.%d.%d", record.HostIP[0], record.HostIP[1],
                  record.HostIP[2], record.HostIP[3]);
    copyField(info.szUserName, "admin");
    copyField(info.szCloudID, CloudIdOfSearchRecord(record));

    NET_COMMON_CONFIG &net = info.NetCommon;
    memcpy(net.HostName, record.HostName, sizeof net.HostName);
    memcpy(net.HostIP, record.HostIP, sizeof net.HostIP);
    memcpy(net.Submask, record.Submask, sizeof net.Submask);
    memcpy(net.Gateway, record.Gateway, sizeof net.Gateway);
    net.HttpPort = record.HttpPort;
    net.TCPPort = record.TCPPort;
    memcpy(net.ExtraParams, record.ExtraParams, sizeof net.ExtraParams);
    net.ExtraFlag = record.ExtraFlag;
    memcpy(net.Mac, record.Mac, sizeof net.Mac);

    memcpy(info.DeviceInfo.SoftwareVersion, record.SoftwareVersion,
           sizeof info.DeviceInfo.SoftwareVersion);
    memcpy(info.DeviceInfo.BuildTime, record.BuildTime, sizeof info.DeviceInfo.BuildTime);
    return info;
}

QByteArray CloudIdOfSearchRecord(const SDK_CONFIG_NET_COMMON_V2 &record)
{
    // A non-empty serial number wins; an empty one falls back to the MAC.
    const QByteArray serial = fieldText(record.SerialNo);
    if (!serial.isEmpty())
        return serial;
    return CloudIdFromMac(fieldText(record.Mac));
}

static int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QByteArray CloudIdFromMac(const QByteArray &mac)
{
    QByteArray digits = mac;
    digits.replace(':', QByteArray());
    uint64_t value = 0;
    // Parsing stops at the first non-hex character. An empty MAC gives 0, which becomes 5, then
    // "000000000005".
    for (char c : digits) {
        const int d = hexDigitValue(c);
        if (d < 0)
            break;
        value = (value << 4) | uint64_t(d);   // more than 16 digits keep the low 64 bits
    }
    value += 5;
    char text[32];
    // Pads to at least 12 hex digits; a value above 48 bits prints more.
    std::snprintf(text, sizeof text, "%012llx", static_cast<unsigned long long>(value));
    const QByteArray digest = QCryptographicHash::hash(QByteArray(text), QCryptographicHash::Md5);
    // Takes bytes 4 to 11 of the 16-byte digest, which makes 16 hex characters.
    return digest.mid(4, 8).toHex();
}

QString BuildDateText(const int32_t (&buildTime)[8])
{
    char text[40];
    // Fields are not range-checked; three ints with two dashes need at most 36 bytes, within 40.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", buildTime[0], buildTime[1], buildTime[2]);
    return QString::fromLatin1(text);
}

void registerDevInfoMetaType()
{
    qRegisterMetaType<DEV_INFO>("DEV_INFO");
}

void registerSearchRecordMetaType()
{
    qRegisterMetaType<SDK_CONFIG_NET_COMMON_V2>("SDK_CONFIG_NET_COMMON_V2");
}
