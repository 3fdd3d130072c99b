#pragma once
// TLS session tickets of devices, by the address connected to, in memory only: logging in again
// to a device resumes its session instead of a full handshake. A ticket can only be completed
// by the device that made the original handshake (whose key was checked against the pin then);
// a resumed session reports that handshake's certificate, which is checked against the pin
// again. Anything else at the address makes a full handshake.
#include "base/Socket.h"
#include "devices/sdk/TlsClient.h"

namespace SessionTickets {

// The ticket kept for the address (empty when none).
proto::TlsTicket find(const proto::Endpoint &device);
// Keeps the ticket for the address, replacing an earlier one; an empty ticket forgets it.
void keep(const proto::Endpoint &device, const proto::TlsTicket &ticket);
void forget(const proto::Endpoint &device);

}   // namespace SessionTickets
