#!/usr/bin/python3
"""Answers ICMP echo requests sent to one address, the way a misbehaving or distant host would.

usage: echo_responder.py ADDRESS MODE READY_FILE
  wrong             reply with another identifier only (another process's ping)
  wrong-then-right  reply with another identifier, then 300 ms later with the right one
  exceeded          answer with a time-exceeded message quoting the request
  right             answer as a host in use does
Run it where the kernel's own echo replies are off (net.ipv4.icmp_echo_ignore_all=1).
"""
import socket
import struct
import sys
import time


def checksum(data):
    if len(data) % 2:
        data += b"\0"
    total = sum(struct.unpack("!%dH" % (len(data) // 2), data))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return (~total) & 0xFFFF


def icmp(kind, code, rest):
    header = struct.pack("!BBH", kind, code, 0) + rest
    return struct.pack("!BBH", kind, code, checksum(header)) + rest


def main():
    address, mode, ready_file = sys.argv[1:4]
    sock = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_ICMP)
    sock.bind((address, 0))
    open(ready_file, "w").close()
    while True:
        packet, (sender, _) = sock.recvfrom(2048)
        h = (packet[0] & 0x0F) * 4
        if socket.inet_ntoa(packet[16:20]) != address or packet[h] != 8:
            continue
        ident, seq = struct.unpack("!HH", packet[h + 4:h + 8])
        data = packet[h + 8:]
        if mode == "exceeded":
            sock.sendto(icmp(11, 0, b"\0\0\0\0" + packet[:h + 8]), (sender, 0))
            continue
        if mode == "right":
            sock.sendto(icmp(0, 0, struct.pack("!HH", ident, seq) + data), (sender, 0))
            continue
        sock.sendto(icmp(0, 0, struct.pack("!HH", ident ^ 0xFFFF, seq) + data), (sender, 0))
        if mode == "wrong-then-right":
            time.sleep(0.3)
            sock.sendto(icmp(0, 0, struct.pack("!HH", ident, seq) + data), (sender, 0))


if __name__ == "__main__":
    main()
