#!/usr/bin/python3
"""A rogue upgrade status channel: listens on ADDRESS:PORT and tells every client that connects
that the burning reached 100 % and succeeded (message 1524, "Ret" 100 then 515), then keeps the
connection open. Writes READY_FILE once listening and one line per message to LOG_FILE."""
import json
import socket
import struct
import sys
import threading

address, port, ready_file, log_file = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
log_lock = threading.Lock()


def frame(ret):
    payload = json.dumps({"Name": "OPSystemUpgrade", "Type": "UpgradeProcess", "Ret": ret}).encode()
    header = bytearray(20)
    header[0] = 0xFF
    struct.pack_into("<H", header, 14, 1524)
    struct.pack_into("<i", header, 16, len(payload))
    return bytes(header) + payload


def serve(client):
    for ret in (100, 515):
        client.sendall(frame(ret))
        with log_lock, open(log_file, "a") as log:
            log.write("sent %d\n" % ret)
    try:
        while client.recv(4096):
            pass
    except OSError:
        pass


listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind((address, port))
listener.listen(16)
open(ready_file, "w").close()
while True:
    connection, _ = listener.accept()
    threading.Thread(target=serve, args=(connection,), daemon=True).start()
