#pragma once
// One ICMP echo request to a host, answered or not within a time-out. The progress lines go to
// standard output and standard error, as a console ping would print them; the user interface
// shows none of them.
#include <QString>

#include <cstddef>
#include <cstdint>

enum class PingOutcome {
    Answered,   // a reply to this request came back in time
    NoAnswer,   // nothing matching arrived before the time-out
    Failed,     // the probe could not run (name unknown, no socket, send or receive error)
};

// Sends the echo request over a raw ICMP socket or, without the right to open one, over the
// kernel's unprivileged ICMP datagram socket. host: dotted IPv4 address or host name.
PingOutcome probeHost(const QString &host, int timeoutMs);

// The same without printing anything (many probes at once, from several threads).
PingOutcome probeHostQuietly(const QString &host, int timeoutMs);

// True only when the host answered.
bool pingHost(const QString &host, int timeoutMs);

// Whether a received ICMP message answers our request, sent to target with the identifier
// bytes idBytes (as they stand in the request) and sequence number 0.
// withIpHeader: the message starts with its IPv4 header (raw socket), else with the ICMP header.
// sender: the address the message came from. payloadBytes receives the echo data length.
bool echoAnswerMatches(const uint8_t *data, size_t length, bool withIpHeader, uint32_t sender,
                       uint32_t target, const uint8_t idBytes[2], size_t *payloadBytes);

// RFC 1071 Internet checksum.
uint16_t internetChecksum(const uint8_t *data, size_t length);
