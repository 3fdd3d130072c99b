#pragma once
// Values typed into the advanced and WiFi settings (or given to quillmark-cli config), checked
// before anything goes into a record: an address is four decimal numbers 0-255 joined by dots,
// a port a decimal number 0-65535. Nothing is guessed: "1.2.3" is not an address and "70000"
// not a port.
#include "base/Ipv4Address.h"

#include <QString>

#include <cstdint>

// Surrounding spaces are ignored; each part is 1 to 3 digits.
bool parseAddressField(const QString &text, Ipv4Word *address);
// Surrounding spaces are ignored; 1 to 5 digits.
bool parsePortField(const QString &text, int32_t *port);

// A port field that showed the device's value `shown`: left as shown, it keeps that value even
// when it is no port (the device's own value is never refused); changed, it must be a port.
bool readPortField(const QString &text, int32_t shown, int32_t *port);
