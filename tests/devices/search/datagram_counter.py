#!/usr/bin/python3
"""Counts the UDP datagrams to one port that arrive on one interface, with the kernel's arrival
times, from a packet socket (so it sees them whoever listens on the port, or nobody).

usage: datagram_counter.py INTERFACE PORT READY_FILE RESULT_FILE

Runs until SIGTERM, then writes to RESULT_FILE: "count N", "max_per_second M" (the most
datagrams inside any window of one second) and "span_ms S" (first to last arrival)."""
import errno
import signal
import socket
import struct
import sys

ETH_P_IP = 0x0800
SO_TIMESTAMPNS = 35


def main():
    interface, port, ready, result = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    s = socket.socket(socket.AF_PACKET, socket.SOCK_DGRAM, socket.htons(ETH_P_IP))
    s.bind((interface, ETH_P_IP))
    s.setsockopt(socket.SOL_SOCKET, SO_TIMESTAMPNS, 1)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 8 * 1024 * 1024)
    times = []
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(1))
    s.settimeout(0.1)
    open(ready, "w").close()
    while not stop:
        try:
            data, ancillary, _, address = s.recvmsg(2048, 64)
        except socket.timeout:
            continue
        except InterruptedError:
            continue
        except OSError as error:
            # A packet socket reports a link state change once, as an error of the next read.
            if error.errno == errno.ENETDOWN:
                continue
            raise
        if address[2] == socket.PACKET_OUTGOING or len(data) < 28:
            continue
        header_length = (data[0] & 0x0F) * 4
        if data[9] != 17 or len(data) < header_length + 8:
            continue
        destination_port = struct.unpack("!H", data[header_length + 2:header_length + 4])[0]
        if destination_port != port:
            continue
        for level, kind, value in ancillary:
            if level == socket.SOL_SOCKET and kind == SO_TIMESTAMPNS:
                seconds, nanoseconds = struct.unpack("qq", value[:16])
                times.append(seconds + nanoseconds / 1e9)
    times.sort()
    most = 0
    first = 0
    for last in range(len(times)):
        while times[last] - times[first] >= 1.0:
            first += 1
        most = max(most, last - first + 1)
    span = int((times[-1] - times[0]) * 1000) if times else 0
    with open(result, "w") as out:
        out.write("count %d\nmax_per_second %d\nspan_ms %d\n" % (len(times), most, span))


if __name__ == "__main__":
    main()
