#pragma once
// Frames of the device protocol read from and written to a TCP socket or a TLS session, every wait
// ending at a deadline.
#include "base/Socket.h"
#include "devices/protocol/Frame.h"

namespace proto {

class TlsClient;

// Timeout: nothing of a frame arrived. Stalled: the deadline passed inside a frame, so the
// stream is out of step (close it).
enum class ReadStatus { Ok,
                        Timeout,
                        Stalled,
                        Closed,
                        Malformed,
                        Error };

// Receives exactly one frame from a TCP socket before the deadline: the header first, then
// exactly the payload it announces. Nothing beyond the frame is read.
ReadStatus readFrame(const Socket &socket, Frame *out, const Deadline &deadline,
                     int32_t maxPayload = kMaxTcpPayload);
// Sends one whole frame before the deadline.
IoStatus writeFrame(const Socket &socket, uint16_t messageId, uint32_t session, uint32_t sequence,
                    const QByteArray &payload, const Deadline &deadline);
// The same inside a TLS session.
ReadStatus readFrame(TlsClient &tls, Frame *out, const Deadline &deadline,
                     int32_t maxPayload = kMaxTcpPayload);
IoStatus writeFrame(TlsClient &tls, uint16_t messageId, uint32_t session, uint32_t sequence,
                    const QByteArray &payload, const Deadline &deadline);

}   // namespace proto
