#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: 2026 The Quillmark authors
# All rights reserved (see LICENSE in the collection)

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
module: device_facts
short_description: Lists the devices a search of the managed host's network finds
description:
  - Searches the segment the managed host is on (and address ranges) for network video recorders
    and IP cameras with C(quillmark-cli search --json), and returns them as the fact
    C(quillmark_devices).
  - Reads only; never changes a device.
version_added: 0.1.0
author: Quillmark (!UNKNOWN)
extends_documentation_fragment:
  - quillmark.devices.quillmark
  - quillmark.devices.quillmark.search
options:
  onvif:
    description:
      - Also probe for ONVIF devices (WS-Discovery); devices only ONVIF answered are listed too.
    type: bool
    default: false
'''

EXAMPLES = r'''
- name: List the site's devices
  quillmark.devices.device_facts:
    ranges: [10.1.2.0/24]

- name: Show each device's MAC, address and version
  ansible.builtin.debug:
    msg: "{{ item.mac }} {{ item.address }} {{ item.version }}"
  loop: "{{ quillmark_devices }}"
'''

RETURN = r'''
ansible_facts:
  description: The facts.
  returned: always
  type: dict
  contains:
    quillmark_devices:
      description:
        - One entry per device, in address order, as C(quillmark-cli search --json) lists them
          (see docs/cli-json.md) with C(address), C(port), C(httpPort), C(mac), C(cloudId), C(version),
          C(date), C(mask), C(gateway), C(hostName), C(type), C(native), C(onvif) and C(marks).
      type: list
      elements: dict
      sample:
        - {address: 192.168.1.10, port: 34567, httpPort: 80, mac: "00:12:34:56:00:00",
           version: V4.02.R11.34500140.10010.131800, date: "2012-06-21", mask: 255.255.255.0,
           gateway: 192.168.1.1}
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.quillmark.devices.plugins.module_utils.quillmark_cli import (
    CONNECTION_ARGS, SEARCH_ARGS, search)


def main():
    argument_spec = dict(CONNECTION_ARGS, **SEARCH_ARGS)
    argument_spec.update(onvif=dict(type='bool', default=False))
    module = AnsibleModule(argument_spec=argument_spec, supports_check_mode=True)
    devices = search(module, onvif=module.params['onvif'])
    module.exit_json(changed=False, ansible_facts=dict(quillmark_devices=devices))


if __name__ == '__main__':
    main()
