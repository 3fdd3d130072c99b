# -*- coding: utf-8 -*-
# Copyright: 2026 The Quillmark authors
# All rights reserved (see LICENSE in the collection)
"""Runs quillmark-cli with --json on the managed host for the modules of quillmark.devices.

Secrets (the device password, a DDNS password, a WiFi key) reach quillmark-cli through its
environment, never its command line, where every user of the host could read them.
"""

from __future__ import absolute_import, division, print_function
__metaclass__ = type

import json
import os
import re

from ansible.module_utils.basic import env_fallback

# Options every module takes (module_defaults of the action group quillmark.devices.all).
CONNECTION_ARGS = dict(
    cli=dict(type='str', default='quillmark-cli', fallback=(env_fallback, ['QUILLMARK_CLI'])),
    user=dict(type='str', default='admin'),
    password=dict(type='str', default='', no_log=True, fallback=(env_fallback, ['QUILLMARK_PASSWORD'])),
)

# Options of the modules that work on one device.
DEVICE_ARGS = dict(
    address=dict(type='str', required=True),
)

# Options of the modules that search the network first.
SEARCH_ARGS = dict(
    target=dict(type='str'),
    ranges=dict(type='list', elements='str'),
    wait=dict(type='int', default=5000),
)

_ENDPOINT = re.compile(r'^(\d{1,3}(?:\.\d{1,3}){3})(?::(\d{1,5}))?$')
DEFAULT_DEVICE_PORT = 34567


class CliResult(object):
    """One run of quillmark-cli --json: its exit status, its document (the last line's object
    for commands that report as they go) and, for those, the events before it."""

    def __init__(self, rc, document, events, stderr):
        self.rc = rc
        self.document = document
        self.events = events
        self.stderr = stderr

    @property
    def errors(self):
        return self.document.get('errors', [])

    @property
    def warnings(self):
        return self.document.get('warnings', [])

    def message(self):
        """The CLI's own words for a failure."""
        if self.errors:
            return '; '.join(self.errors)
        return 'quillmark-cli %s exited with status %d' % (self.document.get('command', ''), self.rc)


def cli_path(module):
    cli = module.params['cli']
    if os.sep in cli:
        if not os.access(cli, os.X_OK):
            module.fail_json(msg='quillmark-cli not found or not executable: %s' % cli)
        return cli
    return module.get_bin_path(cli, required=True)


def parse_output(stdout):
    """The document and the events of quillmark-cli's JSON output, or (None, []) when it is none."""
    try:
        return json.loads(stdout), []
    except ValueError:
        pass
    events = []
    for line in stdout.splitlines():
        if not line.strip():
            continue
        try:
            events.append(json.loads(line))
        except ValueError:
            return None, []
    if events and events[-1].get('event') == 'end':
        return events[-1], events[:-1]
    return None, []


def run_cli(module, args, secrets=None):
    """Runs quillmark-cli --json ARGS. secrets: environment variables for the secrets it needs;
    the device password always goes in QUILLMARK_PASSWORD (an empty one too, so that the CLI
    never waits for it on standard input)."""
    environment = {'QUILLMARK_PASSWORD': module.params.get('password') or ''}
    environment.update(secrets or {})
    command = [cli_path(module), args[0], '--json'] + list(args[1:])
    rc, stdout, stderr = module.run_command(command, environ_update=environment, check_rc=False)
    document, events = parse_output(stdout)
    if not isinstance(document, dict):
        module.fail_json(msg='quillmark-cli printed no JSON document', rc=rc, stdout=stdout, stderr=stderr)
    for warning in document.get('warnings', []):
        module.warn(warning)
    return CliResult(rc, document, events, stderr)


def fail(module, result, **extra):
    module.fail_json(msg=result.message(), rc=result.rc, cli=result.document, **extra)


def split_endpoint(module, text, what='address'):
    """ADDR[:PORT] as (address, port); fails the module for anything else."""
    match = _ENDPOINT.match(text or '')
    if not match:
        module.fail_json(msg='%s must be ADDR[:PORT] with an IPv4 address, not %r' % (what, text))
    port = int(match.group(2)) if match.group(2) else DEFAULT_DEVICE_PORT
    return match.group(1), port


def option(name, value):
    """--NAME=VALUE: a value that begins with "-" stays a value."""
    return '--%s=%s' % (name, value)


def search_options(params):
    words = []
    if params.get('target'):
        words.append(option('target', params['target']))
    if params.get('ranges'):
        words.append(option('range', ','.join(params['ranges'])))
    if params.get('wait') is not None:
        words.append(option('wait', params['wait']))
    return words


def normalized_mac(mac):
    return (mac or '').strip().lower().replace('-', ':')


def search(module, onvif=False):
    """The devices the search finds (quillmark-cli search --json): a list of dicts. No device
    answering is an empty list; a search that could not run fails the module."""
    args = ['search'] + search_options(module.params)
    if onvif:
        args.append('--onvif')
    result = run_cli(module, args)
    devices = result.document.get('devices')
    if result.rc in (0, 3) or (result.rc == 1 and devices == []):
        return devices or []
    fail(module, result)
