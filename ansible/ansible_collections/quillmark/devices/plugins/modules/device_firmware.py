#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: 2026 The Quillmark authors
# All rights reserved (see LICENSE in the collection)

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
module: device_firmware
short_description: Upgrades a device to a program file or to the update server's newest firmware
description:
  - With I(file), logs in to the device and compares its firmware version with I(version), the
    version that program installs; when they are the same nothing is sent and the result is not
    changed. Otherwise upgrades the device from the file (C(quillmark-cli upgrade --json)).
  - With I(latest), asks the update server what it offers the device (C(quillmark-cli
    check-update --json)); "Newest" is not changed, an offer is downloaded and installed
    (C(quillmark-cli online-upgrade --json)). The server is the managed host's setting
    (C(UpdateServer) of section C([Online]) in C(Config.ini), or C(QUILLMARK_UPDATESERVER)).
  - After an upgrade the module waits (up to I(wait_timeout)) until the device, restarted, reports
    I(version) (with I(latest), until the server has nothing newer for it), so that the next task
    finds it running; a device that reports another version is a warning, since the next run would
    upgrade it again.
  - In check mode the comparison runs and nothing is sent.
version_added: 0.1.0
author: Quillmark (!UNKNOWN)
extends_documentation_fragment:
  - quillmark.devices.quillmark
  - quillmark.devices.quillmark.device
options:
  file:
    description:
      - The program file on the managed host (a picture becomes a start-up logo program).
    type: path
  version:
    description:
      - The firmware version I(file) installs, as the device reports it once upgraded.
    type: str
  latest:
    description:
      - Upgrade to the newest firmware the update server offers the device (instead of I(file)).
    type: bool
  wait_timeout:
    description:
      - How long to wait after an upgrade for the device to come back with its new firmware, in
        seconds; 0 does not wait.
    type: int
    default: 300
'''

EXAMPLES = r'''
- name: Upgrade the recorder from a program file
  quillmark.devices.device_firmware:
    address: 10.1.2.5
    password: "{{ recorder_admin_password }}"
    file: /srv/firmware/NVR_V2.20.R07.bin
    version: V2.20.R07.00000000.10000.000000

- name: Upgrade a camera to what the site's update mirror offers
  quillmark.devices.device_firmware:
    address: 10.1.2.21
    password: "{{ camera_admin_password }}"
    latest: true
  environment:
    QUILLMARK_UPDATESERVER: 10.1.0.2:8083
'''

RETURN = r'''
version:
  description: The firmware version the device reported before.
  returned: with file
  type: str
offer:
  description: What the update server offered (C(fileName), C(date), ...), null for "Newest".
  returned: with latest
  type: dict
outcome:
  description: The device's upgrade outcome and last status text, as the upgrade reported it.
  returned: changed and not in check mode
  type: dict
'''

import os
import time

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.quillmark.devices.plugins.module_utils.quillmark_cli import (
    CONNECTION_ARGS, DEVICE_ARGS, fail, option, run_cli, split_endpoint)

UPDATE_NEWEST = 1
POLL_SECONDS = 2


def login(module, address, port):
    return run_cli(module, ['login', '--', address, str(port), module.params['user']])


def device_version(module, address, port):
    result = login(module, address, port)
    if result.rc != 0:
        fail(module, result)
    return result.document.get('device', {}).get('version', '')


def check_update(module, endpoint):
    return run_cli(module, ['check-update', option('user', module.params['user']), '--', endpoint])


def is_newest(result):
    answer = result.document.get('result') or {}
    return result.rc == 0 and answer.get('code') == UPDATE_NEWEST


def wait_until(module, done):
    """Asks done() every few seconds until it is true or wait_timeout has passed; returns its last answer.
    A device that burnt its program restarts a little later, so the first asks may still reach the old one."""
    deadline = time.time() + module.params['wait_timeout']
    while True:
        answer = done()
        if answer or time.time() + POLL_SECONDS > deadline:
            return answer
        time.sleep(POLL_SECONDS)


def upgrade(module, command, endpoint, program=None):
    args = [command, option('user', module.params['user']), '--']
    if program:
        args.append(program)
    result = run_cli(module, args + [endpoint])
    outcomes = result.document.get('devices') or [{}]
    if result.rc == 3:
        module.warn('%s took the first of two programs and needs a second upgrade' % endpoint)
    elif result.rc != 0:
        fail(module, result, outcome=outcomes[0])
    return outcomes[0]


def from_file(module, address, port):
    params = module.params
    if not os.path.isfile(params['file']):
        module.fail_json(msg='no program file %s on the managed host' % params['file'])
    present = device_version(module, address, port)
    if present == params['version']:
        module.exit_json(changed=False, version=present)
    if module.check_mode:
        module.exit_json(changed=True, version=present, diff=dict(before=present, after=params['version']))
    outcome = upgrade(module, 'upgrade', '%s:%d' % (address, port), params['file'])
    if params['wait_timeout'] > 0:
        def runs_version():
            result = login(module, address, port)
            return result.rc == 0 and result.document.get('device', {}).get('version') == params['version']
        if not wait_until(module, runs_version):
            module.warn('%s:%d does not report version %s %d s after the upgrade: the next run would upgrade it '
                        'again' % (address, port, params['version'], params['wait_timeout']))
    module.exit_json(changed=True, version=present, outcome=outcome,
                     diff=dict(before=present, after=params['version']))


def latest(module, address, port):
    endpoint = '%s:%d' % (address, port)
    result = check_update(module, endpoint)
    offer = result.document.get('offer')
    if offer is None:
        if is_newest(result):
            module.exit_json(changed=False, offer=None)
        fail(module, result)
    if module.check_mode:
        module.exit_json(changed=True, offer=offer)
    outcome = upgrade(module, 'online-upgrade', endpoint)
    if module.params['wait_timeout'] > 0 and not wait_until(module, lambda: is_newest(check_update(module, endpoint))):
        module.warn('the update server still offers %s something newer %d s after the upgrade: the next run would '
                    'upgrade it again' % (endpoint, module.params['wait_timeout']))
    module.exit_json(changed=True, offer=offer, outcome=outcome)


def main():
    argument_spec = dict(CONNECTION_ARGS, **DEVICE_ARGS)
    argument_spec.update(
        file=dict(type='path'),
        version=dict(type='str'),
        latest=dict(type='bool'),
        wait_timeout=dict(type='int', default=300),
    )
    module = AnsibleModule(argument_spec=argument_spec, supports_check_mode=True,
                           mutually_exclusive=[('file', 'latest')],
                           required_together=[('file', 'version')],
                           required_one_of=[('file', 'latest')])
    address, port = split_endpoint(module, module.params['address'])
    if module.params['latest']:
        latest(module, address, port)
    if not module.params['file']:
        module.fail_json(msg='give file and version, or latest: true')
    from_file(module, address, port)


if __name__ == '__main__':
    main()
