#pragma once
// Bounded copies between std::string and fixed-width record text fields.
#include <QByteArray>

#include <cstring>
#include <string>

// Copies text into a field of width bytes, cut to width - 1 bytes and NUL-filled.
template <size_t N>
void setText(char (&field)[N], const std::string &text)
{
    const size_t n = text.size() < N - 1 ? text.size() : N - 1;
    memcpy(field, text.data(), n);
    memset(field + n, 0, N - n);
}

// Like setText, but text may fill all N bytes without a terminator.
template <size_t N>
void setTextFull(char (&field)[N], const std::string &text)
{
    const size_t n = text.size() < N ? text.size() : N;
    memcpy(field, text.data(), n);
    memset(field + n, 0, N - n);
}

// The text of a field that may lack its terminator.
template <size_t N>
std::string fieldText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

template <typename Record>
QByteArray recordBytes(const Record &record)
{
    return QByteArray(reinterpret_cast<const char *>(&record), sizeof record);
}

// A zero-filled record with as much of bytes as fits.
template <typename Record>
Record recordFrom(const QByteArray &bytes)
{
    Record record{};
    memcpy(&record, bytes.constData(), size_t(bytes.size()) < sizeof record ? size_t(bytes.size()) : sizeof record);
    return record;
}

// The network fields the search answer and the network record share: host name, address, mask,
// gateway, both ports and the parameters carried unchanged (not the MAC).
template <typename To, typename From>
void copyNetworkFields(To &to, const From &from)
{
    memcpy(to.HostName, from.HostName, sizeof to.HostName);
    to.HostName[sizeof to.HostName - 1] = 0;
    memcpy(to.HostIP, from.HostIP, 4);
    memcpy(to.Submask, from.Submask, 4);
    memcpy(to.Gateway, from.Gateway, 4);
    to.HttpPort = from.HttpPort;
    to.TCPPort = from.TCPPort;
    memcpy(to.ExtraParams, from.ExtraParams, sizeof to.ExtraParams);
    to.ExtraFlag = from.ExtraFlag;
}
