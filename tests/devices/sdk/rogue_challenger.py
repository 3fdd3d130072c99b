#!/usr/bin/python3
"""Answers the write without log-in in any device's name, as a rogue host on the segment would:
every NOLOGIN_CHALLENGE at once with a nonce, a salt and a cost of its own choosing, every
NOLOGIN_WRITE at once with "written" (result 1) and a signature of zeros. It logs what it got: a
write whose proof it made possible (one made for its own challenge, which it could now attack
offline at its own cost) shows as "proof for my challenge".

usage: rogue_challenger.py LISTEN_ADDRESS PORT ANSWER_FROM OPS MEMORY_KIB PASSWORD_FILE LOG READY_FILE
Listens on LISTEN_ADDRESS:PORT and answers from ANSWER_FROM (any port), so it can answer from
a device's own address. PASSWORD_FILE holds the password the test gave the device: the rogue
checks proofs with it, as it would check its guesses. READY_FILE is created once it listens.
"""
import hashlib
import hmac
import os
import socket
import struct
import sys

from argon2.low_level import Type, hash_secret_raw

HEADER = struct.Struct('<BBHIIHHi')
CHALLENGE, CHALLENGE_REPLY, WRITE, WRITE_REPLY = 1002, 1003, 1004, 1005


def frame(message_id, sequence, payload):
    return HEADER.pack(0xFF, 1, 0, 0, sequence, 0, message_id, len(payload)) + payload


def proof_forms(password, salt, ops, memory_kib, message):
    """The proof a client that knows the password makes for this challenge: the SCRAM proof, and
    the earlier form (HMAC keyed by the Argon2id verifier itself)."""
    salted = hash_secret_raw(password, salt, ops, memory_kib, 1, 32, Type.ID, 0x13)
    client_key = hmac.new(salted, b'Client Key', hashlib.sha256).digest()
    stored_key = hashlib.sha256(client_key).digest()
    signature = hmac.new(stored_key, message, hashlib.sha256).digest()
    return {bytes(a ^ b for a, b in zip(client_key, signature)), hmac.new(salted, message, hashlib.sha256).digest()}


def main():
    listen, port, answer_from, ops, memory_kib, password_file, log_path, ready = sys.argv[1:9]
    ops, memory_kib = int(ops), int(memory_kib)
    with open(password_file, 'rb') as f:
        password = f.read().split(b'\n')[0]
    inbox = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    inbox.bind((listen, int(port)))
    outbox = inbox
    if answer_from != listen:
        outbox = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        outbox.bind((answer_from, 0))
    salt = os.urandom(16)
    nonces = {}   # requester -> the nonce the rogue gave it
    log = open(log_path, 'a', buffering=1)
    open(ready, 'w').close()
    while True:
        data, peer = inbox.recvfrom(65536)
        if len(data) < HEADER.size:
            continue
        marker, _, _, _, sequence, _, message_id, length = HEADER.unpack_from(data)
        payload = data[HEADER.size:]
        if marker != 0xFF or length != len(payload):
            continue
        if message_id == CHALLENGE and len(payload) >= 64:
            mac = payload[:32]
            nonces[peer] = os.urandom(16)
            log.write('challenge for %s from %s:%d\n' % (mac.rstrip(b'\0').decode(errors='replace'), *peer))
            reply = struct.pack('<i', 0) + nonces[peer] + mac + salt + struct.pack('<II', ops, memory_kib)
            outbox.sendto(frame(CHALLENGE_REPLY, sequence, reply), peer)
        elif message_id == WRITE and len(payload) >= 76:
            proof = payload[40:72]
            record = payload[76:]
            mac = record[109:141] if len(record) >= 141 else bytes(32)
            mine = nonces.get(peer)
            made_for_me = mine is not None and proof in proof_forms(password, salt, ops, memory_kib,
                                                                   mine + b'nologin' + mac + record)
            log.write('write for %s from %s:%d: %s\n' % (mac.rstrip(b'\0').decode(errors='replace'), *peer,
                      'proof for my challenge at cost %d/%d' % (ops, memory_kib) if made_for_me
                      else 'proof not for my challenge'))
            outbox.sendto(frame(WRITE_REPLY, sequence, struct.pack('<i', 1) + mac + bytes(32)), peer)


if __name__ == '__main__':
    main()
