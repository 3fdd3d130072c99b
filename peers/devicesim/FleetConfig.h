#pragma once
// The fleet a devicesim process runs: from command-line options and/or a JSON file
// (docs/simulator.md describes both).
#include "DeviceSpec.h"

#include <QJsonObject>

#include <string>
#include <vector>

struct FleetConfig {
    uint32_t searchAddress = 0x7f000001;   // 127.0.0.1
    uint16_t searchPort = 34569;           // 0: any free port (the ready line tells which)
    int searchSpreadMs = 100;              // search answers are spread over this time
    int searchRatePerSecond = 5;           // searches answered per requester address (0: all)
    int connectionMemoryMiB = 64;          // what all TCP connections together may hold
    std::string logPath;                   // empty: standard output
    // WS-Discovery: where Probes for the ONVIF devices are received (port 0: no socket), and the
    // interface address on which the socket joins the multicast group 239.255.255.250 (0: none).
    uint32_t discoveryAddress = 0;
    uint16_t discoveryPort = 0;
    uint32_t discoveryJoin = 0;
    std::vector<DeviceSpec> devices;
};

constexpr int kMaxFleetSize = 4096;

// Adds the fleet of a JSON text to config.
bool parseFleetJson(const QByteArray &json, FleetConfig *config, std::string *error);
// Changes one device by the keys of a device object (the "devices" entries of the file).
bool applyDeviceJson(const QJsonObject &object, DeviceSpec *spec, std::string *error);
// "YYYY-MM-DD" or "YYYY-MM-DD hh:mm:ss" into a build time (year, month, day, -, hour, minute,
// second, -); false for anything else.
bool parseBuildTime(const std::string &text, int32_t out[8]);
// The whole fleet makes sense: at least one device, distinct addresses.
bool checkFleet(const FleetConfig &config, std::string *error);
