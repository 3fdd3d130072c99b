#pragma once
// Settings of the network device SDK: section "Device" of Config.ini, each key overridable by
// the environment variable QUILLMARK_<KEY IN CAPITALS> (see docs/device-protocol.md).
#include "base/Socket.h"

#include <QString>
#include <QStringList>

#include <vector>

constexpr uint16_t kDefaultSearchPort = 34569;

struct SdkSettings {
    // Where search and the write without log-in send their datagrams.
    std::vector<proto::Endpoint> searchDestinations;
    // The port of destinations that name none, and of range addresses.
    uint16_t searchPort = kDefaultSearchPort;
    // Range datagrams a second (Device/SearchRangeRate, at most 1000).
    int searchRangeRate = 1000;
    // Devices one source address may add to a search (Device/SearchAnswersPerSource, 1 to
    // 4096): a host flooding the search with made-up devices cannot push real ones out.
    int searchAnswersPerSource = 1024;
    // How long a burning device may stay silent before its upgrade counts as failed.
    int upgradeIdleTimeoutMs = 180000;
    // How long a connection stays open after a log-out for the next log-in to the same device
    // (Device/IdleConnectionTime, 0 to 60000; 0 closes it at the log-out).
    int idleConnectionMs = 10000;

    static SdkSettings fromConfig();
    // "a.b.c.d[:port]" entries separated by commas; malformed entries go to *rejected.
    static std::vector<proto::Endpoint> parseDestinations(const QString &list, uint16_t defaultPort,
                                                          QStringList *rejected = nullptr);
    // The broadcast address of every running non-loopback IPv4 interface of this machine.
    static std::vector<proto::Endpoint> interfaceBroadcasts(uint16_t port);
};

// The value of Device/<key>: from QUILLMARK_<KEY> when set, else from Config.ini.
QString deviceSetting(const QString &key, const QString &defaultValue = QString());

// Where deviceSetting(key) comes from, for messages: "QUILLMARK_<KEY>" when that variable is
// set, else "Device/<key> in <the configuration file>".
QString deviceSettingOrigin(const QString &key);
