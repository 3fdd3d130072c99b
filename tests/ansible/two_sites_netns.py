"""The two-site example playbook (ansible/examples/two-sites/site.yml) run by ansible-playbook
against two simulated sites in a network namespace of its own: in check mode first (it reports
what it would change, the simulators log no write), then for real (the cameras move, get their
DNS servers, two are upgraded), then again (nothing changes, the simulators log no write). The
password reaches quillmark-cli only through its environment, never its command line, and never
shows in Ansible's report.

    two_sites_netns.py QUILLMARK_CLI DEVICESIM
"""
import json
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, '..', 'support'))
import playbooks  # noqa: E402
import programs  # noqa: E402
import simnet  # noqa: E402

cli, devicesim = (os.path.abspath(p) for p in sys.argv[1:3])
simnet.enter_netns()
simnet.setup_loopback()
work = simnet.work_folder()

PASSWORD = 'Site-7q-pw'
SITES = {
    'north': dict(search='127.41.0.1:34569', base='127.41.1.10', macs=['00:12:34:56:00:0%d' % i for i in range(4)],
                  moved={'00:12:34:56:00:00': '127.41.2.21', '00:12:34:56:00:01': '127.41.2.22',
                         '00:12:34:56:00:02': '127.41.2.23'}),
    'south': dict(search='127.42.0.1:34569', base='127.42.1.10', macs=['00:12:34:56:10:0%d' % i for i in range(3)],
                  moved={'00:12:34:56:10:00': '127.42.2.31', '00:12:34:56:10:01': '127.42.2.32'}),
}
UPGRADED = {'00:12:34:56:00:00': 'V4.02.R12.34500140.10010.131800', '00:12:34:56:10:01': 'V2.20.R07.00000000.10000.000000'}

sims = {}
for name, site in SITES.items():
    fleet = {'password': PASSWORD, 'defaults': {'burnMs': 300, 'rebootMs': 400, 'statusLingerMs': 200},
             'devices': [{'address': site['base'], 'mac': site['macs'][0]}] + [{'mac': mac} for mac in site['macs'][1:]]}
    sims[name] = simnet.Sim(devicesim, work, name, ['--search', site['search'], '--search-rate', '0'],
                            fleet=fleet)
firmware = os.path.join(work, 'firmware')
os.makedirs(firmware)
programs.write_program(os.path.join(firmware, 'IPC_V4.02.R12.bin'), UPGRADED['00:12:34:56:00:00'])
programs.write_program(os.path.join(firmware, 'NVR_V2.20.R07.bin'), UPGRADED['00:12:34:56:10:01'])

ansible = playbooks.Ansible(work, cli)
inventory = os.path.join(here, 'two-sites', 'inventory.yml')
playbook = os.path.join(playbooks.COLLECTIONS, 'examples', 'two-sites', 'site.yml')
extra = dict(quillmark_cli=ansible.cli, quillmark_password=PASSWORD, firmware_folder=firmware)


def writes():
    return {name: sim.writes() for name, sim in sims.items()}


def search(site):
    process = subprocess.run([cli, 'search', '--json', '--target', SITES[site]['search'], '--wait', '800'],
                             capture_output=True, timeout=60, env=ansible.environment)
    return {d['mac']: d for d in json.loads(process.stdout)['devices']}


def run(description, check=False):
    before = writes()
    rc, report, output = ansible.play(inventory, playbook, extra, check=check)
    if report is None or not simnet.check('%s: the play runs (exit 0)' % description, rc == 0, output[-4000:]):
        sys.exit(simnet.finish())
    new = {name: lines[len(before[name]):] for name, lines in writes().items()}
    return playbooks.totals(report), new, report, output


# ---- check mode on the fresh sites: changes reported, nothing written ---------------------------
totals, new, report, output = run('check mode', check=True)
simnet.check('check mode reports the moves (changed)', totals['changed'] > 0, totals)
simnet.check('check mode: the simulators logged no write', not any(new.values()), new)
moves = playbooks.task_results(report, 'Give each camera its planned address')
simnet.check('check mode shows each move as a diff',
             all(r['results'][0].get('diff', {}).get('after', {}).get('address') for r in moves.values()), moves)

# ---- the real run -------------------------------------------------------------------------------
totals, new, report, output = run('first run')
simnet.check('the first run changes the sites', totals['changed'] > 0 and totals['failures'] == 0, totals)
for name, sim in sims.items():
    simnet.check('%s: the simulator logged the writes' % name,
                 any('NOLOGIN_WRITE from' in line for line in new[name])
                 and any('CONFIG_SET command=43' in line for line in new[name])
                 and any('UPGRADE_BEGIN' in line for line in new[name]), new[name])
for name, site in SITES.items():
    found = search(name)
    for mac, address in site['moved'].items():
        device = found.get(mac, {})
        simnet.check('%s: %s answers at %s' % (name, mac, address), device.get('address') == address, device)
    for mac in site['macs']:
        if mac not in site['moved']:
            simnet.check('%s: %s, not in the plan, stays where it was' % (name, mac),
                         found.get(mac, {}).get('address', '').startswith(SITES[name]['base'][:-2]), found.get(mac))
    for mac, version in UPGRADED.items():
        if mac in found:
            simnet.check('%s: %s runs %s' % (name, mac, version), found[mac]['version'] == version, found[mac])
dns = subprocess.run([cli, 'config', '--json', '127.42.2.31', 'get', 'dns'], capture_output=True, timeout=60,
                     env=dict(ansible.environment, QUILLMARK_PASSWORD=PASSWORD))
simnet.check('south: lobby has the site\'s DNS servers',
             json.loads(dns.stdout).get('dns') == {'dns1': '127.42.0.53', 'dns2': '9.9.9.9'}, dns.stdout)

# ---- again: nothing to change --------------------------------------------------------------------
totals, new, report, output = run('second run')
print(output[output.rfind('PLAY RECAP'):].rstrip())
simnet.check('the second run changes nothing (changed 0, every task ok)',
             totals['changed'] == 0 and totals['failures'] == 0, totals)
simnet.check('the second run: the simulators logged no write', not any(new.values()), new)
totals, new, report, output = run('check mode after the run', check=True)
simnet.check('check mode after the run reports no change and writes nothing',
             totals['changed'] == 0 and not any(new.values()), (totals, new))

# ---- the password --------------------------------------------------------------------------------
lines = ansible.command_lines()
simnet.check('quillmark-cli ran (%d command lines)' % len(lines), len(lines) > 10, lines)
simnet.check('the password is never on quillmark-cli\'s command line',
             not any(PASSWORD in word for words, _ in lines for word in words), lines)
simnet.check('every command had the password in its environment', all(env for _, env in lines), lines)
simnet.check('the password never shows in Ansible\'s report', PASSWORD not in output)

sys.exit(simnet.finish())
