#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: 2026 The Quillmark authors
# All rights reserved (see LICENSE in the collection)

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
module: device_config
short_description: Sets a device's DNS servers, mobile port, DDNS, WiFi, NTP server and host name
description:
  - Logs in to the device and changes the settings given with C(quillmark-cli config set --json).
  - An ONVIF device is given as C(onvif://HOST[:PORT][/PATH]) in I(address); it has DNS, NTP and the
    host name, not the mobile port, DDNS or WiFi. A device of our own protocol has no NTP or host
    name setting.
    Only the records that differ from what the device has are written, so a device that already
    has them is not written to and the result is not changed.
  - In check mode the same comparison runs (C(--dry-run)) and nothing is written.
  - Settings not given stay as the device has them, also the members of a group that are left out.
version_added: 0.1.0
author: Quillmark (!UNKNOWN)
extends_documentation_fragment:
  - quillmark.devices.quillmark
  - quillmark.devices.quillmark.device
options:
  dns:
    description: The DNS servers.
    type: dict
    suboptions:
      primary:
        description: The first DNS server.
        type: str
        required: true
      secondary:
        description: The second DNS server (the device's stays when left out).
        type: str
  mobile_port:
    description: The port mobile phones connect to.
    type: dict
    suboptions:
      enabled:
        description: Whether the mobile port is on.
        type: bool
      port:
        description: The port, 0 to 65535.
        type: int
  ddns:
    description: One DDNS provider's entry.
    type: dict
    suboptions:
      type:
        description: The DDNS type, one the device offers (for example C(DynDns)).
        type: str
        required: true
      enabled:
        description: Whether the entry is used.
        type: bool
      domain:
        description: The domain name.
        type: str
      user:
        description: The provider's user name.
        type: str
      password:
        description: The provider's password; reaches C(quillmark-cli) through its environment.
        type: str
      server:
        description: The provider's server.
        type: str
      port:
        description: The provider's server port.
        type: int
  wifi:
    description: The WiFi settings.
    type: dict
    suboptions:
      enabled:
        description: Whether WiFi is on.
        type: bool
      ssid:
        description: The network name.
        type: str
      access_point:
        description:
          - An access point the device sees, by name; its encryption and authentication are taken.
        type: str
      key_type:
        description: How the key is written.
        type: str
        choices: [hex, ascii]
      key:
        description: The WiFi key; reaches C(quillmark-cli) through its environment.
        type: str
      address:
        description: The WiFi address.
        type: str
      netmask:
        description: The WiFi subnet mask.
        type: str
      gateway:
        description: The WiFi gateway.
        type: str
      dhcp:
        description: Whether the wireless interface takes its address by DHCP.
        type: bool
  ntp:
    description:
      - The NTP server (an address or a host name), for ONVIF devices only; a device of our own
        protocol fails with "not supported for this device" and nothing is changed.
    type: str
  hostname:
    description:
      - The host name, for ONVIF devices only (letters, digits and C(-), labels joined by C(.)).
    type: str
'''

EXAMPLES = r'''
- name: DNS and the mobile port of the gate camera
  quillmark.devices.device_config:
    address: 10.1.2.21
    password: "{{ camera_admin_password }}"
    dns:
      primary: 10.1.0.53
      secondary: 9.9.9.9
    mobile_port:
      enabled: true
      port: 34599

- name: Time server and name of an ONVIF camera
  quillmark.devices.device_config:
    address: onvif://10.1.2.40:8080
    password: "{{ camera_admin_password }}"
    ntp: 10.1.0.123
    hostname: Cam-Lobby
- name: Join the yard WiFi
  quillmark.devices.device_config:
    address: 10.1.2.22
    password: "{{ camera_admin_password }}"
    wifi:
      enabled: true
      access_point: Yard
      key_type: ascii
      key: "{{ yard_wifi_key }}"
'''

RETURN = r'''
settings:
  description:
    - Per group given (C(dns), C(mobile-port), C(ddns), C(wifi), C(ntp), C(hostname)), what C(quillmark-cli config set)
      reported - C(changed), C(records) (written or, in check mode, to be written),
      C(restartNeeded) and its C(result) text.
  returned: always
  type: dict
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.quillmark.devices.plugins.module_utils.quillmark_cli import (
    CONNECTION_ARGS, DEVICE_ARGS, fail, option, run_cli, split_endpoint)


def flag(value):
    return '1' if value else '0'


def dns_values(group):
    values = [group['primary']]
    if group.get('secondary'):
        values.append(group['secondary'])
    return values, {}


def mobile_port_values(group):
    values = []
    if group.get('enabled') is not None:
        values.append('on' if group['enabled'] else 'off')
    if group.get('port') is not None:
        values.append(str(group['port']))
    return values, {}


def ddns_values(group):
    values = [group['type']]
    secrets = {}
    if group.get('enabled') is not None:
        values.append('enable=' + flag(group['enabled']))
    for key in ('domain', 'user', 'server'):
        if group.get(key) is not None:
            values.append('%s=%s' % (key, group[key]))
    if group.get('port') is not None:
        values.append('port=%d' % group['port'])
    if group.get('password') is not None:
        values.append('password')
        secrets['QUILLMARK_DDNS_PASSWORD'] = group['password']
    return values, secrets


def wifi_values(group):
    values = []
    secrets = {}
    for key, word in (('enabled', 'enable'), ('dhcp', 'dhcp')):
        if group.get(key) is not None:
            values.append('%s=%s' % (word, flag(group[key])))
    for key, word in (('ssid', 'ssid'), ('access_point', 'ap'), ('key_type', 'keytype'), ('address', 'address'),
                      ('netmask', 'mask'), ('gateway', 'gateway')):
        if group.get(key) is not None:
            values.append('%s=%s' % (word, group[key]))
    if group.get('key') is not None:
        values.append('key')
        secrets['QUILLMARK_WIFI_KEY'] = group['key']
    return values, secrets


def single_value(value):
    return [value], {}


# The groups in the order the device's settings dialog saves them: (parameter, setting, values).
GROUPS = (
    ('dns', 'dns', dns_values),
    ('mobile_port', 'mobile-port', mobile_port_values),
    ('ddns', 'ddns', ddns_values),
    ('wifi', 'wifi', wifi_values),
    ('ntp', 'ntp', single_value),
    ('hostname', 'hostname', single_value),
)
ONVIF_GROUPS = ('dns', 'ntp', 'hostname')
OUR_GROUPS = ('dns', 'mobile_port', 'ddns', 'wifi')


def main():
    argument_spec = dict(CONNECTION_ARGS, **DEVICE_ARGS)
    argument_spec.update(
        dns=dict(type='dict', options=dict(primary=dict(type='str', required=True), secondary=dict(type='str'))),
        mobile_port=dict(type='dict', options=dict(enabled=dict(type='bool'), port=dict(type='int'))),
        ddns=dict(type='dict', options=dict(
            type=dict(type='str', required=True), enabled=dict(type='bool'), domain=dict(type='str'),
            user=dict(type='str'), password=dict(type='str', no_log=True), server=dict(type='str'),
            port=dict(type='int'))),
        wifi=dict(type='dict', options=dict(
            enabled=dict(type='bool'), ssid=dict(type='str'), access_point=dict(type='str'),
            key_type=dict(type='str', choices=['hex', 'ascii']), key=dict(type='str', no_log=True),
            address=dict(type='str'), netmask=dict(type='str'), gateway=dict(type='str'), dhcp=dict(type='bool'))),
        ntp=dict(type='str'),
        hostname=dict(type='str'),
    )
    module = AnsibleModule(argument_spec=argument_spec, supports_check_mode=True)
    params = module.params
    onvif = params['address'].lower().startswith('onvif://')
    if onvif:
        device = params['address']   # quillmark-cli checks the rest of it
        offered = ONVIF_GROUPS
        why = 'an ONVIF device has no mobile port, DDNS or WiFi settings'
    else:
        address, port = split_endpoint(module, params['address'])
        device = '%s:%d' % (address, port)
        offered = OUR_GROUPS
        why = 'NTP and host name are set on ONVIF devices only'
    unsupported = [name for name, _, _ in GROUPS if params[name] is not None and name not in offered]
    if unsupported:
        module.fail_json(msg='%s: not supported for this device (%s): %s' % (' and '.join(unsupported), device, why))

    settings = {}
    changed = False
    for parameter, setting, values_of in GROUPS:
        group = params[parameter]
        if group is None:
            continue
        values, secrets = values_of(group)
        if not values:
            module.fail_json(msg='%s names no setting to change' % parameter)
        args = ['config', option('user', params['user'])]
        if module.check_mode:
            args.append('--dry-run')
        args += ['--', device, 'set', setting] + values
        result = run_cli(module, args, secrets)
        if result.rc != 0:
            fail(module, result, changed=changed, settings=settings)
        document = result.document
        settings[setting] = dict(changed=document.get('changed', False),
                                 records=document.get('written') if not module.check_mode else document.get('records'),
                                 restartNeeded=document.get('restartNeeded', False),
                                 result=(document.get('result') or {}).get('text'))
        changed = changed or settings[setting]['changed']
    module.exit_json(changed=changed, settings=settings)


if __name__ == '__main__':
    main()
