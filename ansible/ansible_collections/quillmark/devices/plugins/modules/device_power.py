#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: 2026 The Quillmark authors
# All rights reserved (see LICENSE in the collection)

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
module: device_power
short_description: Restarts a device or resets it to its factory configuration
description:
  - Logs in to the device and restarts it (C(quillmark-cli reboot --json)) or resets its
    configuration to the factory's (C(quillmark-cli reset --json)); its network settings stay.
  - Both always change the device; in check mode nothing is sent and the result says it would.
version_added: 0.1.0
author: Quillmark (!UNKNOWN)
extends_documentation_fragment:
  - quillmark.devices.quillmark
  - quillmark.devices.quillmark.device
options:
  action:
    description:
      - C(reboot) restarts the device; C(factory_reset) resets its configuration and restarts it.
    type: str
    required: true
    choices: [reboot, factory_reset]
'''

EXAMPLES = r'''
- name: Restart the gate camera
  quillmark.devices.device_power:
    address: 10.1.2.21
    password: "{{ camera_admin_password }}"
    action: reboot
'''

RETURN = r'''
result:
  description: The outcome the CLI reported (C(ok), C(text) such as "Reboot Success").
  returned: changed and not in check mode
  type: dict
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.quillmark.devices.plugins.module_utils.quillmark_cli import (
    CONNECTION_ARGS, DEVICE_ARGS, fail, run_cli, split_endpoint)

# The quillmark-cli command of each action; its outcome is the member of the same name.
COMMANDS = dict(reboot='reboot', factory_reset='reset')


def main():
    argument_spec = dict(CONNECTION_ARGS, **DEVICE_ARGS)
    argument_spec.update(
        action=dict(type='str', required=True, choices=list(COMMANDS)),
    )
    module = AnsibleModule(argument_spec=argument_spec, supports_check_mode=True)
    address, port = split_endpoint(module, module.params['address'])
    if module.check_mode:
        module.exit_json(changed=True)
    command = COMMANDS[module.params['action']]
    result = run_cli(module, [command, '--', address, str(port), module.params['user']])
    if result.rc != 0:
        fail(module, result)
    module.exit_json(changed=True, result=result.document.get(command))


if __name__ == '__main__':
    main()
