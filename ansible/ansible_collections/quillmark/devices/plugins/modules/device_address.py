#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: 2026 The Quillmark authors
# All rights reserved (see LICENSE in the collection)

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
module: device_address
short_description: Gives a device, found by its MAC, an address, mask and gateway
description:
  - Searches for the device with the MAC I(mac). When it already has I(address), I(netmask)
    and I(gateway), nothing is written and the result is not changed.
  - Otherwise writes them with the write without log-in (C(quillmark-cli apply-plan --json) with a
    plan of this one device), which first checks that no other device holds the address and that
    nothing answers there, then searches again until the device answers at its new address.
version_added: 0.1.0
author: Quillmark (!UNKNOWN)
extends_documentation_fragment:
  - quillmark.devices.quillmark
  - quillmark.devices.quillmark.search
options:
  mac:
    description:
      - The device's MAC address (colons or dashes, any case).
    type: str
    required: true
  address:
    description:
      - The IPv4 address the device is to have.
    type: str
    required: true
  netmask:
    description:
      - The subnet mask.
    type: str
    default: 255.255.255.0
  gateway:
    description:
      - The gateway; by default the first host address of the subnet.
    type: str
  verify_time:
    description:
      - How long to keep searching for the device at its new address, in milliseconds.
    type: int
    default: 20000
  probe_timeout:
    description:
      - How long to wait for an answer at the new address before taking it as free, in
        milliseconds.
    type: int
    default: 500
attributes:
  diff_mode:
    description: Shows the device's address, mask and gateway before and after.
    support: full
'''

EXAMPLES = r'''
- name: Put the yard camera at 10.1.2.21
  quillmark.devices.device_address:
    mac: "00:12:34:56:00:0a"
    address: 10.1.2.21
    netmask: 255.255.255.0
    gateway: 10.1.2.1
    password: "{{ camera_admin_password }}"
    ranges: [10.1.2.0/24]
'''

RETURN = r'''
device:
  description: The device as the search found it before any change (see device_facts).
  returned: success
  type: dict
plan:
  description: The row apply-plan reported for the device (its check, outcome and verify texts).
  returned: changed and not in check mode
  type: dict
'''

import os
import socket
import struct
import tempfile

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.quillmark.devices.plugins.module_utils.quillmark_cli import (
    CONNECTION_ARGS, SEARCH_ARGS, fail, normalized_mac, option, run_cli, search, search_options)


def address_word(module, name, text):
    try:
        packed = socket.inet_pton(socket.AF_INET, text)
    except (OSError, TypeError):
        module.fail_json(msg='%s must be an IPv4 address, not %r' % (name, text))
    return struct.unpack('!I', packed)[0]


def word_text(word):
    return socket.inet_ntoa(struct.pack('!I', word))


def wanted_settings(module):
    params = module.params
    address = address_word(module, 'address', params['address'])
    mask = address_word(module, 'netmask', params['netmask'])
    if params['gateway'] is None:
        gateway = (address & mask) | 1
    else:
        gateway = address_word(module, 'gateway', params['gateway'])
    return dict(address=word_text(address), mask=word_text(mask), gateway=word_text(gateway))


def find_device(module, devices, mac):
    matches = [d for d in devices if normalized_mac(d.get('mac')) == mac]
    if not matches:
        module.fail_json(msg='no device with MAC %s answered the search' % mac, devices=len(devices))
    if len(matches) > 1:
        module.fail_json(msg='more than one answer gives the MAC %s (another host may answer in its name): '
                             'nothing written' % mac, answers=matches)
    return matches[0]


def apply(module, mac, wanted):
    handle, path = tempfile.mkstemp(prefix='quillmark-plan-', suffix='.csv')
    try:
        with os.fdopen(handle, 'w') as plan:
            plan.write('MAC,IP,Mask,Gateway\n%s,%s,%s,%s\n' % (mac, wanted['address'], wanted['mask'],
                                                               wanted['gateway']))
        params = module.params
        result = run_cli(module, ['apply-plan', option('user', params['user']),
                                  option('verify-time', params['verify_time']),
                                  option('probe-timeout', params['probe_timeout'])]
                         + search_options(params) + ['--', path])
    finally:
        os.unlink(path)
    rows = result.document.get('devices') or [{}]
    if result.rc != 0:
        fail(module, result, plan=rows[0])
    return rows[0]


def main():
    argument_spec = dict(CONNECTION_ARGS, **SEARCH_ARGS)
    argument_spec.update(
        mac=dict(type='str', required=True),
        address=dict(type='str', required=True),
        netmask=dict(type='str', default='255.255.255.0'),
        gateway=dict(type='str'),
        verify_time=dict(type='int', default=20000),
        probe_timeout=dict(type='int', default=500),
    )
    module = AnsibleModule(argument_spec=argument_spec, supports_check_mode=True)
    mac = normalized_mac(module.params['mac'])
    wanted = wanted_settings(module)
    device = find_device(module, search(module), mac)
    present = dict(address=device.get('address'), mask=device.get('mask'), gateway=device.get('gateway'))
    if present == wanted:
        module.exit_json(changed=False, device=device)
    diff = dict(before=present, after=wanted)
    if module.check_mode:
        module.exit_json(changed=True, device=device, diff=diff)
    row = apply(module, mac, wanted)
    module.exit_json(changed=True, device=device, plan=row, diff=diff)


if __name__ == '__main__':
    main()
