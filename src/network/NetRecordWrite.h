#pragma once
// Building and sending a device's network record (command 20) with the write without log-in,
// as the network panel's Modify and the batch assignment do.
#include "base/Ipv4Address.h"
#include "devices/records/DeviceRecords.h"

#include <QByteArray>
#include <QString>

// The texts of the network panel's form that go into the record.
struct NetFormTexts {
    QString address;
    QString mask;
    QString gateway;
    QString httpPort;
    QString tcpPort;
};

// The record's password field is 32 bytes that need no terminator: a password of up to 32 bytes
// goes in whole; a longer one would reach the device cut, and is refused before any write.
constexpr int kNetRecordPasswordBytes = int(sizeof NET_COMMON_CONFIG::Password);
inline bool passwordFitsNetRecord(const QByteArray &password)
{
    return password.size() <= kNetRecordPasswordBytes;
}
// The message for a password that does not fit, shown by every write without log-in.
inline const char *const kPasswordTooLongText = QT_TRANSLATE_NOOP(
    "NetParamWidget", "The password is longer than 32 bytes, more than a device takes. Nothing was written.");

// User name "admin", the password (the whole field when it is 32 bytes), write flag 1.
void setWriteCredentials(NET_COMMON_CONFIG *record, const QByteArray &password);

// current with the form's address, mask, gateway and ports, the credentials and the PC's MAC.
// The addresses are read leniently (scanDottedQuad); a port that is not a number gives 0.
NET_COMMON_CONFIG modifiedNetRecord(const NET_COMMON_CONFIG &current, const NetFormTexts &form,
                                    const QByteArray &password, const QByteArray &clientMac);

// current with one address of a batch, its mask and gateway, and the credentials.
NET_COMMON_CONFIG batchNetRecord(const NET_COMMON_CONFIG &current, Ipv4Word address,
                                 Ipv4Word mask, Ipv4Word gateway, const QByteArray &password);

// True when the record's gateway lies in the subnet of its address.
bool recordGatewayInSubnet(const NET_COMMON_CONFIG &record);

// Sends the record to the device its Mac names: 0 or 1 on success, SDK_SAVED_RESTART_NEEDED,
// SDK_TIMEOUT or another failure code.
int writeNetRecordWithoutLogin(const NET_COMMON_CONFIG &record);
