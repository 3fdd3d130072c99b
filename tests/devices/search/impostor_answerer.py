#!/usr/bin/python3
"""Answers device searches in another device's name, as a rogue host on the segment would.

usage: impostor_answerer.py ADDRESS PORT ANNOUNCED_ADDRESS MAC READY_FILE
Listens on ADDRESS:PORT and answers every search with one valid answer that announces
ANNOUNCED_ADDRESS and MAC (its own source stays ADDRESS). The READY_FILE is created once the
socket listens.
"""
import socket
import struct
import sys

SEARCH, SEARCH_REPLY = 1000, 1001
HEADER = "<BBHIIHHi"
RECORD_SIZE = 560


def answer(sequence, announced, mac):
    r = bytearray(RECORD_SIZE)
    r[0:8] = b"IMPOSTOR"
    r[64:68] = socket.inet_aton(announced)                          # HostIP
    r[68:72] = bytes([255, 255, 255, 0])                            # Submask
    struct.pack_into("<ii", r, 236, 80, 34567)                      # HttpPort, TCPPort
    r[269:269 + len(mac)] = mac                                     # Mac
    r[504:508] = socket.inet_aton("1.2.3.4")                        # not the device's to say
    return struct.pack(HEADER, 0xFF, 1, 0, 0, sequence, 0, SEARCH_REPLY, RECORD_SIZE) + bytes(r)


def main():
    address, port, announced, mac, ready = sys.argv[1:6]
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind((address, int(port)))
    open(ready, "w").close()
    while True:
        data, peer = sock.recvfrom(65536)
        if len(data) < 20:
            continue
        marker, _, _, _, sequence, _, message_id, _ = struct.unpack_from(HEADER, data)
        if marker == 0xFF and message_id == SEARCH:
            sock.sendto(answer(sequence, announced, mac.encode()), peer)


if __name__ == "__main__":
    main()
