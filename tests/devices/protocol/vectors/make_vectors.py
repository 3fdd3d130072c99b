#!/usr/bin/python3
"""Known answers of the device protocol, computed outside the C++ code from what
docs/device-protocol.md says: frames ("Frames"), the password keys ("Passwords"), and the proofs
and signatures of a log-in and a write without log-in. Python's standard library (struct, hmac,
hashlib) and Argon2id from the reference implementation (python3-argon2), checked against the
argon2 command where it can take the password (it reads none when empty).

  tests/devices/protocol/vectors/make_vectors.py > tests/devices/protocol/vectors/protocol-vectors.json

The output is checked in; tst_protocolvectors makes the product and the simulator reproduce it.
"""
import hashlib
import hmac
import json
import struct
import subprocess
import sys

from argon2.low_level import Type, hash_secret_raw

HEADER = struct.Struct('<BBHIIHHi')   # marker, version, reserved, session, sequence, reserved, id, length


def frame(message_id, session, sequence, payload):
    return HEADER.pack(0xFF, 1, 0, session, sequence, 0, message_id, len(payload)) + payload


def field32(text):
    """A text as a 32-byte field: cut to 31 bytes, NUL-filled."""
    return text[:31].ljust(32, b'\0')


def argon2id(password, salt, ops, memory_kib):
    salted = hash_secret_raw(password, salt, ops, memory_kib, 1, 32, Type.ID, 0x13)
    if password:
        command = subprocess.run(['argon2', salt.decode('ascii'), '-id', '-t', str(ops), '-k', str(memory_kib),
                                  '-p', '1', '-l', '32', '-r'], input=password, capture_output=True, check=True)
        assert command.stdout.decode().strip() == salted.hex(), 'the two Argon2id implementations disagree'
    return salted


def hmac256(key, message):
    return hmac.new(key, message, hashlib.sha256).digest()


def keys(password, salt, ops, memory_kib):
    salted = argon2id(password, salt, ops, memory_kib)
    client_key = hmac256(salted, b'Client Key')
    return {'saltedPassword': salted, 'clientKey': client_key, 'storedKey': hashlib.sha256(client_key).digest(),
            'serverKey': hmac256(salted, b'Server Key')}


def proof(k, message):
    signature = hmac256(k['storedKey'], message)
    return bytes(a ^ b for a, b in zip(k['clientKey'], signature))


def hexed(d):
    return {name: value.hex() if isinstance(value, bytes) else value for name, value in d.items()}


def main():
    frames = [
        ('search, empty payload', 1000, 0, 0x01020304, b''),
        ('log-in challenge for admin', 1010, 0, 7, field32(b'admin')),
        ('a reply with a result, session id set', 1031, 0x7ffffffe, 0xffffffff, struct.pack('<i', -11300)),
        ('UDP payload of the largest size', 1001, 0, 42, bytes(range(256)) * 32),
    ]
    about = ('Known answers of the device protocol (docs/device-protocol.md), made by make_vectors.py with '
             "Python's standard library and the reference Argon2id: do not edit by hand.")
    vectors = {'about': about, 'frames': [], 'badDatagrams': [], 'passwords': [], 'logins': [], 'noLogins': []}
    for name, message_id, session, sequence, payload in frames:
        vectors['frames'].append(hexed({'name': name, 'messageId': message_id, 'session': session,
                                        'sequence': sequence, 'payload': payload,
                                        'frame': frame(message_id, session, sequence, payload)}))
    good = frame(1000, 0, 1, b'')
    bad = [('marker not 0xFF', b'\xfe' + good[1:]),
           ('negative length', HEADER.pack(0xFF, 1, 0, 0, 1, 0, 1000, -1)),
           ('length above the UDP bound', frame(1001, 0, 1, bytes(8193))),
           ('payload shorter than announced', frame(1002, 0, 1, bytes(64))[:-1]),
           ('bytes after the frame', good + b'\0'),
           ('header cut short', good[:19])]
    for name, datagram in bad:
        vectors['badDatagrams'].append(hexed({'name': name, 'datagram': datagram}))

    users = [('admin, empty password', b'', b'vector-salt-0001', 2, 19456),
             ('guest', b'guest', b'vector-salt-0002', 2, 19456),
             ('UTF-8, a higher cost', 'пароль-7'.encode(), b'another-salt-003', 3, 32768)]
    derived = []
    for name, password, salt, ops, memory in users:
        k = keys(password, salt, ops, memory)
        derived.append(k)
        kdf = salt + struct.pack('<II', ops, memory)
        vectors['passwords'].append(hexed({'name': name, 'password': password, 'salt': salt, 'opsLimit': ops,
                                           'memoryKiB': memory, 'kdfFields': kdf, **k}))

    nonce = bytes.fromhex('00112233445566778899aabbccddeeff')
    binding = hashlib.sha256(b'exporter of one TLS session').digest()
    for index, user in [(0, b'admin'), (1, b'guest'), (2, b'a-user-name-longer-than-31-bytes-is-cut')]:
        message = nonce + b'login' + field32(user) + binding
        vectors['logins'].append(hexed({'password': index, 'nonce': nonce, 'userName': user, 'binding': binding,
                                        'message': message, 'clientProof': proof(derived[index], message),
                                        'serverSignature': hmac256(derived[index]['serverKey'], message)}))

    record = bytearray(400)
    record[0:7] = b'IPC-007'
    record[64:76] = bytes([192, 168, 1, 77, 255, 255, 255, 0, 192, 168, 1, 1])
    struct.pack_into('<ii', record, 76, 80, 34567)
    mac = b'00:12:34:56:00:0a'
    record[109:109 + len(mac)] = mac
    record[141:146] = b'admin'
    struct.pack_into('<i', record, 304, 1)
    for index, result in [(0, 1), (0, -11401), (1, -11301)]:
        message = nonce + b'nologin' + field32(mac) + bytes(record)
        reply = message + struct.pack('<i', result)
        vectors['noLogins'].append(hexed({'password': index, 'nonce': nonce, 'mac': mac, 'record': bytes(record),
                                          'message': message, 'clientProof': proof(derived[index], message),
                                          'result': result, 'replySignature': hmac256(derived[index]['serverKey'], reply)}))
    for entry in vectors['passwords'] + vectors['logins'] + vectors['noLogins']:
        for name in ('password', 'userName', 'mac'):
            if isinstance(entry.get(name), str) and name != 'password':
                entry[name] = bytes.fromhex(entry[name]).decode()
    json.dump(vectors, sys.stdout, indent=1)
    sys.stdout.write('\n')


if __name__ == '__main__':
    main()
