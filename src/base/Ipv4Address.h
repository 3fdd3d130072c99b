#pragma once
// IPv4 addresses as the device records hold them (four bytes, first octet first) and as the
// forms show them ("%d.%d.%d.%d").
#include <QString>

#include <cstdint>

// a.b.c.d as one word, a in the top byte, so that AND and comparisons work on whole addresses.
using Ipv4Word = uint32_t;

Ipv4Word ipv4FromBytes(const uint8_t bytes[4]);
void ipv4ToBytes(Ipv4Word address, uint8_t bytes[4]);
QString ipv4Text(Ipv4Word address);
QString ipv4Text(const uint8_t bytes[4]);

// Strict dotted quad: four decimal numbers 0-255. False for anything else.
bool parseIpv4(const QString &text, Ipv4Word *address);

// An address or port a person gives (a command's argument, an option): every command reads
// them this one way. An address is exactly four decimal numbers 0-255 joined by dots, with no
// blank, sign or leading zero ("010" reads as 8 in some tools); "1.2.3", "999.1.1.1", "",
// "::1", "localhost" and " 1.2.3.4" are refused, and no name is ever looked up. A port is a
// decimal number from 1 to 65535; to mean the default port, leave it out. On a refusal
// *problem says what is wrong, naming `what` (the argument, "ADDR", "--target") and the value:
// "ADDR '999.1.1.1' is not an IPv4 address (four numbers 0-255, like 192.168.1.10)".
bool readIpv4Address(const QString &what, const QString &text, Ipv4Word *address, QString *problem);
bool readPort(const QString &what, const QString &text, uint16_t *port, QString *problem);
// "ADDRESS" or "ADDRESS:PORT"; defaultPort when the port is left out.
bool readIpv4Endpoint(const QString &what, const QString &text, uint16_t defaultPort, Ipv4Word *address,
                      uint16_t *port, QString *problem);

// The forms' lenient reading of "%d.%d.%d.%d": numbers are cut to their low 8 bits, and the
// caller passes the same four integers for consecutive fields (zeroed before the first), so
// a field with missing parts keeps those of the field before it.
void scanDottedQuad(const QString &text, int parts[4]);
void dottedQuadToBytes(const int parts[4], uint8_t bytes[4]);

// True when gateway lies in the subnet of address under mask.
bool gatewayInSubnet(Ipv4Word address, Ipv4Word mask, Ipv4Word gateway);
// Ones from the top, then zeros only; /1 to /30, so a subnet holds at least two hosts.
bool isSubnetMask(Ipv4Word mask);
// Neither the network nor the broadcast address of its subnet under mask.
bool isHostAddress(Ipv4Word address, Ipv4Word mask);
