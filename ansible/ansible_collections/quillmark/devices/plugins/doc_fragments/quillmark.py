# -*- coding: utf-8 -*-
# Copyright: 2026 The Quillmark authors
# All rights reserved (see LICENSE in the collection)
"""Options shared by the modules of quillmark.devices."""

from __future__ import absolute_import, division, print_function
__metaclass__ = type


class ModuleDocFragment(object):

    # Every module: the program and the log-in.
    DOCUMENTATION = r'''
options:
  cli:
    description:
      - The C(quillmark-cli) program on the managed host, a path or a name looked up on C(PATH).
      - Falls back to the environment variable C(QUILLMARK_CLI).
    type: str
    default: quillmark-cli
  user:
    description:
      - The device user to log in as (or to write the network settings as).
    type: str
    default: admin
  password:
    description:
      - The device user's password. It reaches C(quillmark-cli) through its environment
        (C(QUILLMARK_PASSWORD)), never its command line.
      - Falls back to the environment variable C(QUILLMARK_PASSWORD); empty when neither is given.
    type: str
    default: ''
attributes:
  check_mode:
    description: Compares and reports what it would change, writing nothing to any device.
    support: full
requirements:
  - C(quillmark-cli) on the managed host, a machine inside the devices' network.
notes:
  - The managed host runs the search and talks to the devices; in a playbook over many sites,
    each site's work runs on a host inside that site's network.
'''

    # The modules that work on one device they log in to.
    DEVICE = r'''
options:
  address:
    description:
      - The device, C(ADDR[:PORT]) (TCP port 34567 when left out); M(quillmark.devices.device_config)
        also takes an ONVIF device as C(onvif://HOST[:PORT][/PATH]).
    type: str
    required: true
'''

    # The modules that search first.
    SEARCH = r'''
options:
  target:
    description:
      - Where the search goes, a comma-separated list of C(ADDR[:PORT]), instead of the setting
        C(Device/SearchDestinations) of the managed host (by default the broadcast address of
        each of its networks).
    type: str
  ranges:
    description:
      - Addresses also searched one by one (devices behind routers), instead of the setting
        C(Device/SearchRanges); each an address, a range C(FIRST-LAST) or a network
        C(ADDRESS/BITS), at most 4096 addresses in all.
    type: list
    elements: str
  wait:
    description:
      - How long the search collects answers, in milliseconds.
    type: int
    default: 5000
'''
