/*
 * Fills a device's network record from the network form or from one address of a batch, and sends
 * it with the SDK's write without log-in. Both builders start from a copy of the record the search
 * returned, so any field they do not set goes back to the device as it was. Each builder puts in
 * the same credentials through setWriteCredentials before it sets the address fields.
 */
#include "network/NetRecordWrite.h"

#include "devices/sdk/DeviceSdk.h"

namespace {
constexpr int kWriteFlagChannel = 254;
constexpr int kWriteTimeoutMs = 10000;
}

void setWriteCredentials(NET_COMMON_CONFIG *record, const QByteArray &password)
{
    // The user name is always "admin"; only the password comes from the caller.
    copyField(record->UserName, "admin");
    copyWholeField(record->Password, password);
    record->WriteFlag = 1;
}

NET_COMMON_CONFIG modifiedNetRecord(const NET_COMMON_CONFIG &current, const NetFormTexts &form,
                                    const QByteArray &password, const QByteArray &clientMac)
{
    // Working on a copy of current keeps every field the form does not cover, such as the MAC that
    // picks the target device.
    NET_COMMON_CONFIG record = current;
    setWriteCredentials(&record, password);
    copyField(record.ClientMac, clientMac);
    // One buffer serves all three addresses: each is scanned and converted into the record before
    // the next scan reuses it.
    int parts[4] = {0, 0, 0, 0};
    scanDottedQuad(form.address, parts);
    dottedQuadToBytes(parts, record.HostIP);
    scanDottedQuad(form.mask, parts);
    dottedQuadToBytes(parts, record.Submask);
    scanDottedQuad(form.gateway, parts);
    dottedQuadToBytes(parts, record.Gateway);
    record.HttpPort = form.httpPort.toInt();
    record.TCPPort = form.tcpPort.toInt();
    return record;
}

NET_COMMON_CONFIG batchNetRecord(const NET_COMMON_CONFIG &current, Ipv4Word address,
                                 Ipv4Word mask, Ipv4Word gateway, const QByteArray &password)
{
    // Unlike modifiedNetRecord, the ports and ClientMac are left as current holds them.
    NET_COMMON_CONFIG record = current;
    setWriteCredentials(&record, password);
    ipv4ToBytes(address, record.HostIP);
    ipv4ToBytes(mask, record.Submask);
    ipv4ToBytes(gateway, record.Gateway);
    return record;
}

bool recordGatewayInSubnet(const NET_COMMON_CONFIG &record)
{
    // The three words are read back from the record's byte fields.
    return gatewayInSubnet(ipv4FromBytes(record.HostIP), ipv4FromBytes(record.Submask),
                           ipv4FromBytes(record.Gateway));
}

int writeNetRecordWithoutLogin(const NET_COMMON_CONFIG &record)
{
    // The record goes out whole; the call waits up to kWriteTimeoutMs (10 s), and its code is
    // returned unchanged.
    return deviceSdk().SdkWriteConfigWithoutLogin(CMD_NET_COMMON, kWriteFlagChannel, &record,
                                                  int(sizeof record), kWriteTimeoutMs);
}
