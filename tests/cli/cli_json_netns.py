"""quillmark-cli --json, command by command, read by Python's json module (not the library that
wrote it): each case gives the exit status and the members (names and types) its JSON must
have; every document also has "command", "exit" (the process's exit status), "errors" and
"warnings", and a failure names itself in "errors". Runs in a network namespace of its own
against a simulated fleet, an update server and a WS-Discovery responder on loopback.

    cli_json_netns.py QUILLMARK_CLI DEVICESIM UPDATESERVER WSDRESPONDER
"""
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
import programs  # noqa: E402
import simnet  # noqa: E402

cli, devicesim, updateserver, wsdresponder = (os.path.abspath(p) for p in sys.argv[1:5])
simnet.enter_netns()
simnet.setup_loopback()
work = simnet.work_folder()

PASSWORD = 's3cret'
SEARCH = '127.60.0.1:34569'
BASE = '127.60.1.'
DEVICE = [BASE + str(10 + i) for i in range(6)]

# ---- the fleet, the update server, the ONVIF responder -------------------------------------
sim = simnet.Sim(devicesim, work, 'sim', ['--search', SEARCH, '--search-rate', '0'],
                 fleet={'count': 6, 'password': PASSWORD, 'base': DEVICE[0],
                        'defaults': {'burnMs': 200, 'rebootMs': 300, 'statusLingerMs': 200}})
firmware = os.path.join(work, 'firmware')
os.makedirs(firmware)
programs.write_program(os.path.join(firmware, 'IPC.bin'), 'V4.02.R12.34500140.10010.131800', '2024-05-01')
with open(os.path.join(firmware, 'catalogue.json'), 'w') as f:
    json.dump({'3450014010010131800': {'FileName': 'IPC.bin', 'Date': '2024-05-01'},
               '0000000010000000000': {'FileName': 'IPC.bin', 'Date': '2013-01-01'}}, f)
simnet.start_peer(updateserver, ['--folder', firmware, '--listen', '127.60.0.2:8083'], 'updateserver ready',
                  os.path.join(work, 'updateserver.out'))

onvif_devices = os.path.join(work, 'onvif.json')
with open(onvif_devices, 'w') as f:
    json.dump([{'endpoint': 'urn:uuid:0', 'scopes': 'onvif://www.onvif.org/name/Gate',
                'xaddrs': 'http://%s/onvif/device_service' % DEVICE[0]},
               {'endpoint': 'urn:uuid:1', 'scopes': 'onvif://www.onvif.org/name/Lobby',
                'xaddrs': 'http://127.60.3.3/onvif/device_service'}], f)
simnet.start_peer(wsdresponder, ['--listen', '127.60.0.3:3702', '--devices', onvif_devices], 'wsdresponder ready',
                  os.path.join(work, 'wsdresponder.out'))

config = os.path.join(work, 'Config.ini')
with open(config, 'w') as f:
    f.write('[Device]\nSearchDestinations=%s\n[Online]\nUpdateServer=127.60.0.2:8083\n' % SEARCH)
ENVIRONMENT = dict(os.environ, QUILLMARK_CONFIG=config, QUILLMARK_PASSWORD=PASSWORD,
                   QUILLMARK_KNOWNDEVICESFILE=os.path.join(work, 'known-devices'),
                   QUILLMARK_DATAFOLDER=os.path.join(work, 'data'), QUILLMARK_ONVIFDESTINATION='off',
                   LC_ALL='C.UTF-8')
ENVIRONMENT.pop('QT_LOGGING_RULES', None)

# ---- files for the builders ------------------------------------------------------------------
tree = os.path.join(work, 'tree')
os.makedirs(os.path.join(tree, 'sub'))
for name, text in (('a.txt', 'alpha\n'), ('sub/b.txt', 'beta\n')):
    with open(os.path.join(tree, name), 'w') as f:
        f.write(text)
picture = os.path.join(work, 'logo.bmp')
subprocess.run(['/usr/bin/python3', '-c', '''
import struct, sys
w, h = 16, 8
row = b"\\x00\\x00\\xff" * w
data = row * h
header = b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
open(sys.argv[1], "wb").write(header + info + data)
''', picture], check=True)
plan_good = os.path.join(work, 'plan.csv')
with open(plan_good, 'w') as f:
    f.write('MAC,IP,Mask,Gateway\n00:12:34:56:00:05,127.60.2.5,255.255.0.0,127.60.0.254\n')
plan_bad = os.path.join(work, 'bad.csv')
with open(plan_bad, 'w') as f:
    f.write('MAC,IP,Mask,Gateway\n00:12:34:56:00:04,127.60.2.300,255.255.0.0,127.60.0.254\n')
upgrade_program = programs.write_program(os.path.join(work, 'NVR.bin'), 'V2.20.R07.00000000.10000.000000')

# ---- member types ------------------------------------------------------------------------------
# A spec is a type, a tuple of types, [spec] (a list of such elements) or {name: spec} (an
# object with at least those members).
NULL = type(None)
OUTCOME = {'ok': bool, 'text': str}
FAILED = {'ok': bool, 'text': str, 'code': int}
SEARCHED = {'row': int, 'address': str, 'port': (int, NULL), 'httpPort': (int, NULL), 'mac': str, 'cloudId': str,
            'version': str, 'date': str, 'mask': str, 'gateway': str, 'hostName': str, 'native': bool,
            'onvif': (dict, NULL), 'marks': [str], 'type': str}
ONVIF = {'endpoint': str, 'address': str, 'webAddress': str, 'name': str, 'hardware': str, 'location': str}
LOGGED_IN = {'address': str, 'port': int, 'user': str, 'version': str, 'date': str, 'serialNo': str, 'model': str}
CONFIG_SET = {'setting': str, 'changed': bool, 'records': [str], 'written': [str], 'failed': [dict],
              'restartNeeded': bool, 'result': OUTCOME}
UPGRADED = {'devices': [{'device': str, 'outcome': str, 'status': str}]}
APPLY_ROW = {'line': int, 'mac': str, 'presentAddress': str, 'address': str, 'mask': str, 'gateway': str,
             'check': str, 'outcome': (str, NULL), 'writeCode': (int, NULL), 'verify': (str, NULL)}


def problems_of(value, spec, path='$'):
    if isinstance(spec, dict):
        if not isinstance(value, dict):
            return ['%s is %s, not an object' % (path, type(value).__name__)]
        found = []
        for name, inner in spec.items():
            if name not in value:
                found.append('%s.%s is missing' % (path, name))
            else:
                found += problems_of(value[name], inner, '%s.%s' % (path, name))
        return found
    if isinstance(spec, list):
        if not isinstance(value, list):
            return ['%s is %s, not a list' % (path, type(value).__name__)]
        return [p for i, element in enumerate(value) for p in problems_of(element, spec[0], '%s[%d]' % (path, i))]
    types = spec if isinstance(spec, tuple) else (spec,)
    # A JSON true is no number here, nor a number a true.
    if isinstance(value, bool) and bool not in types or not isinstance(value, types):
        return ['%s is %s, not %s' % (path, json.dumps(value), '/'.join(t.__name__ for t in types))]
    return []


BASE_MEMBERS = {'command': str, 'exit': int, 'errors': [str], 'warnings': [str]}


def run(args, environment=None, stdin=b''):
    """environment: variables to set, or to remove where the value is None."""
    merged = dict(ENVIRONMENT, **(environment or {}))
    merged = {name: value for name, value in merged.items() if value is not None}
    process = subprocess.run([cli] + args, input=stdin, capture_output=True, timeout=180, env=merged)
    return process.returncode, process.stdout, process.stderr


def read(stdout, lines):
    """The document and the events before it; raises ValueError for anything but JSON in UTF-8."""
    text = stdout.decode('utf-8')
    if not lines:
        return json.loads(text), []
    objects = [json.loads(line) for line in text.splitlines()]
    if not objects or objects[-1].get('event') != 'end':
        raise ValueError('the last line is not the end')
    return objects[-1], objects[:-1]


def case(name, args, status, members, environment=None, lines=False, extra=None, stdin=b''):
    """Runs one command with --json (after its words, unless they hold it); checks its exit status,
    its JSON's members and types, and extra(document, events), which returns the problems it finds."""
    rc, out, err = run(args if '--json' in args else args + ['--json'], environment, stdin)
    try:
        document, events = read(out, lines)
    except ValueError as e:
        simnet.check(name, False, 'not JSON (%s): %r\nstderr: %s' % (e, out[:2000], err.decode(errors='replace')))
        return None, []
    found = problems_of(document, dict(BASE_MEMBERS, **members))
    if rc != status:
        found.append('exit status %d, not %d' % (rc, status))
    if document.get('exit') != rc:
        found.append('"exit" %r differs from the exit status %d' % (document.get('exit'), rc))
    if rc not in (0, 3) and not document.get('errors'):
        found.append('a failure without "errors"')
    if rc == 3 and not document.get('warnings') and not document.get('errors'):
        found.append('exit status 3 without a warning')
    if 'text' in document:
        found.append('plain text without a member of its own: %r' % document['text'])
    for event in events:
        if not isinstance(event.get('event'), str):
            found.append('an event line without "event": %r' % event)
    if extra and not found:
        found += extra(document, events)
    simnet.check('%s (exit %d)' % (name, status), not found,
                 '\n'.join(found) + '\n' + json.dumps(document, indent=1)[:3000] + '\nstderr: '
                 + err.decode(errors='replace')[:1000])
    return document, events


def expect(condition, problem):
    return [] if condition else [problem]


# ---- commands that need no device --------------------------------------------------------------
case('--version', ['--version'], 0, {'version': str})
case('--json before the command', ['--json', 'cloudid', '00:12:34:56:78:9a'], 0, {'mac': str, 'cloudId': str})
case('cloudid, an argument that is not UTF-8', ['cloudid', os.fsdecode(b'00:12:\xff')], 0, {'mac': str, 'cloudId': str})
case('help', ['search', '--help'], 0, {'help': str},
     extra=lambda d, e: expect('--json' in d['help'], 'the help does not name --json'))
case('a usage error', ['ping', '1.2.3'], 2, {},
     extra=lambda d, e: expect(d['errors'] == ["ping: ADDR '1.2.3' is not an IPv4 address (four numbers 0-255, "
                                               "like 192.168.1.10)"], 'errors %r' % d['errors']))
case('an unknown command', ['frobnicate'], 2, {})
case('search --csv and --json', ['search', '--csv'], 2, {})
qr_png = os.path.join(work, 'qr.png')
case('qr', ['qr', 'hello', '--png', qr_png], 0, {'file': str, 'size': int},
     extra=lambda d, e: expect(d['file'] == qr_png and os.path.getsize(qr_png) > 0, 'no PNG written'))
case('cramfs --list', ['cramfs', '--list', tree, os.path.join(work, 'tree.cramfs')], 0,
     {'file': str, 'listing': [str]},
     extra=lambda d, e: expect(any('a.txt' in entry for entry in d['listing']), 'a.txt not listed'))
case('cramfs of a missing folder', ['cramfs', os.path.join(work, 'none'), os.path.join(work, 'x.cramfs')], 1, {})
case('bootimage', ['bootimage', os.path.join(work, 'tree.cramfs'), os.path.join(work, 'boot.img'), '0x1000',
                   '0x2000'], 0, {'file': str})
case('zipdir', ['zipdir', tree, os.path.join(work, 'tree.zip')], 0, {'file': str})
case('logo', ['logo', picture, '--work-dir', os.path.join(work, 'logo')], 0, {'file': str},
     extra=lambda d, e: expect(os.path.isfile(d['file']), 'no logo program at %s' % d['file']))
case('xls-append', ['xls-append', os.path.join(work, 'list.xls'), DEVICE[0], '34567', '00:12:34:56:00:00', 'c',
                    'V1', '2020-01-01'], 0, {'file': str, 'row': int})

# ---- search -------------------------------------------------------------------------------------
GENERATED = [('00:12:34:56:00:%02x' % i, DEVICE[i],
              '' if i % 5 == 4 else ['V4.02.R11.34500140.10010.131800', 'V2.20.R06.00000000.10000.000000',
                                     'V2.20.R05.00000000.10000.000000', 'V3.00.R02.0000000C.10001.040500'][i % 4])
             for i in range(6)]


def lists_the_fleet(document, events):
    listed = [(d['mac'], d['address'], d['version']) for d in document['devices']]
    print('       search --json lists (MAC, address, version):')
    for entry in listed:
        print('         %s  %s  %s' % entry)
    return expect(listed == GENERATED, 'the devices listed are not the simulated ones') \
        + expect(document['capReached'] is False, 'capReached')


case('search lists every simulated device with MAC, address and version', ['search', '--wait', '800'], 0,
     {'devices': [SEARCHED], 'capReached': bool}, extra=lists_the_fleet)


def merged_onvif(document, events):
    devices = document['devices']
    found = expect(len(devices) == 7, '%d devices' % len(devices))
    if not found:
        found += problems_of(devices[0]['onvif'], ONVIF, '$.devices[0].onvif')
        found += expect(devices[6]['native'] is False and devices[6]['port'] is None
                        and devices[6]['onvif']['name'] == 'Lobby', 'the ONVIF-only device: %r' % devices[6])
    return found


case('search --onvif', ['search', '--onvif', '--wait', '800'], 0, {'devices': [SEARCHED], 'capReached': bool},
     environment={'QUILLMARK_ONVIFDESTINATION': '127.60.0.3:3702'}, extra=merged_onvif)
case('a search nothing answers', ['search', '--target', '127.60.9.9', '--wait', '300'], 1,
     {'devices': [SEARCHED], 'capReached': bool},
     extra=lambda d, e: expect(d['devices'] == [] and d['errors'] == ['quillmark-cli: no device answered'],
                               'errors %r' % d['errors']))
case('plan', ['plan', '127.60.2.1', '--mask', '255.255.0.0', '--gateway', '127.60.0.254', '--wait', '800',
              '--count', '2'], 0,
     {'plan': [{'mac': str, 'presentAddress': str, 'address': str, 'mask': str, 'gateway': str, 'check': str}],
      'passedOver': [str], 'capReached': bool},
     extra=lambda d, e: expect([p['address'] for p in d['plan']] == ['127.60.2.1', '127.60.2.2'], 'the plan'))

# ---- log-in and the commands that log in --------------------------------------------------------
case('login', ['login', DEVICE[0], '34567', 'admin'], 0, {'device': LOGGED_IN, 'login': OUTCOME},
     extra=lambda d, e: expect(d['login'] == {'ok': True, 'text': 'Login Success'}
                               and d['device']['version'] == GENERATED[0][2], 'login %r' % d))
case('login with a wrong password', ['login', DEVICE[0], '34567', 'admin'], 1,
     {'device': {'address': str, 'port': int, 'user': str}, 'login': FAILED},
     environment={'QUILLMARK_PASSWORD': 'wrong'},
     extra=lambda d, e: expect(d['login']['ok'] is False and d['login']['code'] == -11301
                               and d['errors'] == [d['login']['text']], 'login %r' % d['login']))
case('login, the password from standard input', ['login', DEVICE[0], '34567', 'admin'], 0,
     {'login': OUTCOME}, environment={'QUILLMARK_PASSWORD': None}, stdin=(PASSWORD + '\n').encode())
case('config get dns', ['config', DEVICE[0], 'get', 'dns'], 0, {'setting': str, 'dns': {'dns1': str, 'dns2': str}})
case('config get mobile-port', ['config', DEVICE[0], 'get', 'mobile-port'], 0,
     {'mobilePort': {'enable': bool, 'port': int}})
case('config get ddns', ['config', DEVICE[0], 'get', 'ddns'], 0,
     {'ddns': [{'type': str, 'entry': bool, 'enable': bool, 'online': bool, 'domain': str, 'user': str,
                'password': str, 'server': str, 'port': int}]})
case('config get wifi', ['config', DEVICE[3], 'get', 'wifi', '--show-secrets'], 0,
     {'wifi': {'enable': bool, 'ssid': str, 'encryption': str, 'auth': str, 'keytype': str, 'key': str,
               'address': str, 'mask': str, 'gateway': str, 'dhcp': (bool, NULL)}})
case('config get access-points', ['config', DEVICE[3], 'get', 'access-points'], 0,
     {'accessPoints': [{'ssid': str, 'auth': str, 'encryption': str, 'signal': str, 'level': int}]})
case('config get on a device without the setting', ['config', DEVICE[5], 'get', 'mobile-port'], 1, {})
writes = len(sim.writes())
case('config set --dry-run', ['config', DEVICE[0], 'set', 'dns', '9.9.9.9', '--dry-run'], 0, CONFIG_SET,
     extra=lambda d, e: expect(d['changed'] is True and d['records'] == ['dns'] and d['written'] == []
                               and len(sim.writes()) == writes, 'dry run %r, writes %r' % (d, sim.writes()[writes:])))
case('config set', ['config', DEVICE[0], 'set', 'dns', '9.9.9.9'], 0, CONFIG_SET,
     extra=lambda d, e: expect(d['changed'] is True and d['written'] == ['dns']
                               and d['result']['text'] == 'saved', 'set %r' % d))
case('config set again: unchanged', ['config', DEVICE[0], 'set', 'dns', '9.9.9.9'], 0, CONFIG_SET,
     extra=lambda d, e: expect(d['changed'] is False and d['records'] == []
                               and d['result']['text'] == 'unchanged, nothing written', 'again %r' % d))
case('config set a value refused', ['config', DEVICE[0], 'set', 'dns', '9.9.9'], 2, {})
case('check-update with an offer', ['check-update', DEVICE[1]], 0,
     {'offer': {'fileName': str, 'date': str, 'devId': str, 'fileSize': str, 'fileLevel': str, 'changeLog': str},
      'result': NULL})
case('check-update: Newest', ['check-update', DEVICE[2]], 0, {'offer': NULL, 'result': FAILED},
     extra=lambda d, e: expect(d['result'] == {'ok': True, 'text': 'Newest', 'code': 1}, 'result %r' % d['result']))
case('check-update without a server', ['check-update', DEVICE[2]], 2, {},
     environment={'QUILLMARK_CONFIG': os.path.join(work, 'none.ini')})
case('trust', ['trust', DEVICE[1]], 0,
     {'pinned': {'mac': str, 'address': str, 'port': int, 'fingerprint': str, 'replaced': (str, NULL)}})


def status_events(document, events):
    statuses = [e for e in events if e['event'] == 'status']
    return expect(statuses and all(set(e) == {'event', 'device', 'status'} for e in statuses),
                  'status events %r' % events) \
        + expect(document['event'] == 'end' and document['devices'][0]['outcome'] == 'succeeded',
                 'the end %r' % document)


case('upgrade', ['upgrade', upgrade_program, DEVICE[1]], 0, UPGRADED, lines=True, extra=status_events)
case('online-upgrade', ['online-upgrade', DEVICE[0]], 0, UPGRADED, lines=True, extra=status_events)
case('online-upgrade: Newest is no upgrade', ['online-upgrade', DEVICE[2]], 1, UPGRADED, lines=True,
     extra=lambda d, e: expect(d['devices'][0]['outcome'] == 'none'
                               and d['errors'] == ['%s: Newest' % DEVICE[2]], 'the end %r' % d))
case('upgrade of an unreadable file', ['upgrade', os.path.join(work, 'none.bin'), DEVICE[1]], 2, {}, lines=True,
     extra=lambda d, e: expect([x['event'] for x in e] == ['error'], 'events %r' % e))
case('reboot', ['reboot', DEVICE[2], '34567', 'admin'], 0, {'device': LOGGED_IN, 'login': OUTCOME, 'reboot': OUTCOME})
case('reset', ['reset', DEVICE[3], '34567', 'admin'], 0, {'device': LOGGED_IN, 'login': OUTCOME, 'reset': OUTCOME})

# ---- address plans --------------------------------------------------------------------------------
case('apply-plan', ['apply-plan', plan_good, '--wait', '800', '--verify-time', '8000'], 0,
     {'devices': [APPLY_ROW], 'notFound': [dict], 'problems': [dict], 'written': bool, 'capReached': bool},
     extra=lambda d, e: expect(d['written'] is True and d['devices'][0]['outcome'] == 'written'
                               and d['devices'][0]['verify'] == 'answers', 'apply %r' % d['devices']))
case('apply-plan of a bad file', ['apply-plan', plan_bad, '--wait', '800'], 1,
     {'devices': [APPLY_ROW], 'problems': [{'line': int, 'text': str}], 'written': bool},
     extra=lambda d, e: expect(d['written'] is False and d['problems'][0]['line'] == 2, 'problems %r' % d['problems']))

# ---- probes -------------------------------------------------------------------------------------
simnet.set_echo_replies(True)
case('ping', ['ping', '127.0.0.1'], 0, {'address': str, 'answered': bool, 'outcome': str})
simnet.set_echo_replies(False)
case('ping without an answer', ['ping', '127.0.0.1', '--timeout', '300'], 1,
     {'address': str, 'answered': bool, 'outcome': str},
     extra=lambda d, e: expect(d['answered'] is False and d['outcome'] == 'no answer', 'ping %r' % d))
case('same-to-pc without an interface', ['same-to-pc'], 1, {})
subprocess.run(['ip', 'link', 'add', 'pc', 'type', 'veth', 'peer', 'name', 'wire'], check=True)
subprocess.run(['ip', 'addr', 'add', '10.77.0.5/24', 'dev', 'pc'], check=True)
for link in ('pc', 'wire'):
    subprocess.run(['ip', 'link', 'set', link, 'up'], check=True)
case('same-to-pc', ['same-to-pc'], 0, {'proposal': {'address': str, 'netmask': str, 'gateway': str}},
     extra=lambda d, e: expect(d['proposal'] == {'address': '10.77.0.6', 'netmask': '255.255.255.0',
                                                 'gateway': '10.77.0.1'}, 'proposal %r' % d['proposal']))

sys.exit(simnet.finish())
