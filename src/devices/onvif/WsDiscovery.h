#pragma once
// ONVIF discovery: one WS-Discovery Probe, and the ProbeMatches that answer it.
#include "base/Socket.h"
#include "devices/onvif/ProbeMatches.h"

#include <atomic>
#include <vector>

constexpr uint16_t kWsDiscoveryPort = 3702;
// The most devices one probe lists.
constexpr int kMaxOnvifDevices = 4096;

// Where the probe goes: Device/OnvifDestination (QUILLMARK_ONVIFDESTINATION), "ADDRESS[:PORT]",
// by default the WS-Discovery multicast group 239.255.255.250:3702. False when the setting is
// "off" (no probe); a malformed value is warned about once and also means no probe.
bool onvifDestinationSetting(proto::Endpoint *destination);

// Sends one Probe to destination and gathers the answers for waitMs: one device per endpoint
// reference (a later answer of the same device replaces the earlier one in its place), in the
// order they first answered, at most kMaxOnvifDevices. Datagrams that are cut, too large, not
// answers to this probe or not ProbeMatches are dropped. Ends early, with what it has, once stop
// (when given) is set.
std::vector<OnvifDevice> probeOnvifDevices(const proto::Endpoint &destination, int waitMs,
                                           const std::atomic<bool> *stop = nullptr);
