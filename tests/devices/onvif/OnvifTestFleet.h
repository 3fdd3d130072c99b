#pragma once
// A simulated fleet with ONVIF faces for the client's tests: devices in the simulator's own
// loopback range, each described by a device object of the fleet file.
#include "devices/onvif/OnvifSession.h"
#include "support/DeviceSimProcess.h"

#include <QStringList>

extern const char kOnvifTestPassword[];

// Starts sim with one ONVIF device per entry of devices (JSON device objects), admin's password
// kOnvifTestPassword, HTTP on port 8080 and short restarts.
bool startOnvifFleet(DeviceSimProcess &sim, const QStringList &devices, const QStringList &arguments = {});

// The device service of device index of such a fleet.
OnvifAddress onvifAddressOf(const DeviceSimProcess &sim, int index, uint16_t port = 8080);
