#!/usr/bin/python3
"""Answers device searches the way a broken or hostile host on the segment would.

usage: search_flooder.py ADDRESS PORT MODE COUNT READY_FILE
  duplicates  COUNT valid answers, all from one device (one MAC)
  junk        datagrams that are no usable answer (not a frame, a frame of another kind or
              sequence, a record of the wrong size, a record without a MAC, oversized): COUNT of
              them mixed, all at once, then COUNT of each kind
  many        COUNT valid answers of COUNT different devices (MAC 02:00:xx:xx:xx:xx)
Apart from the first burst of junk, datagrams go out in bursts of 32 a millisecond apart, so that
a searcher on the same machine receives every one of them rather than the kernel dropping some.
  oddmac      one valid answer whose MAC text holds a tab, a line feed and a carriage return
Every search datagram received is answered so; the READY_FILE is created once the socket listens.
"""
import socket
import struct
import sys
import time

SEARCH, SEARCH_REPLY = 1000, 1001
RECORD_SIZE = 560


def frame(message_id, sequence, payload, length=None):
    if length is None:
        length = len(payload)
    return struct.pack("<BBHIIHHi", 0xFF, 1, 0, 0, sequence, 0, message_id, length) + payload


def record(index, mac, serial=b"", version=b"V9.99.R01"):
    r = bytearray(RECORD_SIZE)
    r[0:len(b"FLOOD")] = b"FLOOD"
    r[64:68] = bytes([10, 99, (index >> 8) & 0xFF, index & 0xFF])   # HostIP
    r[68:72] = bytes([255, 255, 0, 0])                              # Submask
    struct.pack_into("<ii", r, 236, 80, 34567)                      # HttpPort, TCPPort
    r[269:269 + len(mac)] = mac                                     # Mac
    r[301:301 + len(serial)] = serial                               # SerialNo
    r[344:344 + len(version)] = version                             # SoftwareVersion
    struct.pack_into("<8i", r, 472, 2021, 5, 6, 0, 0, 0, 0, 0)     # BuildTime
    return bytes(r)


def many_mac(index):
    return b"02:00:%02x:%02x:%02x:%02x" % ((index >> 24) & 0xFF, (index >> 16) & 0xFF,
                                          (index >> 8) & 0xFF, index & 0xFF)


def junk(i, sequence):
    kinds = [
        lambda: bytes((i * 7 + k) & 0xFF for k in range(1 + i % 97)),            # not a frame
        lambda: b"\xff\x01",                                                      # short
        lambda: b"\x3c" + frame(SEARCH_REPLY, sequence, record(i, many_mac(i)))[1:],  # bad marker
        lambda: frame(SEARCH_REPLY, sequence, record(i, many_mac(i)), RECORD_SIZE + 4),  # length lies
        lambda: frame(SEARCH_REPLY, sequence ^ 1, record(i, many_mac(i))),        # other search
        lambda: frame(SEARCH_REPLY + 2, sequence, record(i, many_mac(i))),        # other message
        lambda: frame(SEARCH_REPLY, sequence, record(i, many_mac(i))[:-1]),      # 559 bytes
        lambda: frame(SEARCH_REPLY, sequence, record(i, many_mac(i)) + b"\0"),   # 561 bytes
        lambda: frame(SEARCH_REPLY, sequence, record(i, b"")),                    # no MAC
        lambda: frame(SEARCH_REPLY, sequence, bytes(9000)),                       # too long
        lambda: bytes(60000),                                                     # huge
    ]
    assert len(kinds) == JUNK_KINDS
    return kinds[i % JUNK_KINDS]()


def paced(sock, datagrams, sender):
    for i, datagram in enumerate(datagrams):
        sock.sendto(datagram, sender)
        if i % 32 == 31:
            time.sleep(0.001)


JUNK_KINDS = 11


def main():
    address, port, mode, count, ready_file = sys.argv[1:6]
    count = int(count)
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 4 * 1024 * 1024)
    sock.bind((address, int(port)))
    open(ready_file, "w").close()
    while True:
        data, sender = sock.recvfrom(65536)
        if len(data) < 20 or data[0] != 0xFF:
            continue
        sequence, message_id = struct.unpack_from("<I", data, 8)[0], struct.unpack_from("<H", data, 14)[0]
        if message_id != SEARCH:
            continue
        if mode == "duplicates":
            answer = frame(SEARCH_REPLY, sequence, record(0, b"02:ff:ff:ff:ff:01", b"FLOODSERIAL"))
            paced(sock, [answer] * count, sender)
        elif mode == "junk":
            for i in range(count):
                sock.sendto(junk(i, sequence), sender)
            paced(sock, (junk(kind + JUNK_KINDS * i, sequence)
                         for kind in range(JUNK_KINDS) for i in range(count)), sender)
        elif mode == "many":
            paced(sock, (frame(SEARCH_REPLY, sequence, record(i, many_mac(i))) for i in range(count)),
                  sender)
        elif mode == "oddmac":
            sock.sendto(frame(SEARCH_REPLY, sequence,
                              record(1, b"02:00\t00:00\n00:01\r", b"", b"V1\tbeta\nx")), sender)


if __name__ == "__main__":
    main()
