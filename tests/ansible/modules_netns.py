"""Each module of quillmark.devices run by ansible-playbook (tests/ansible/modules.yml, whose
asserts check the results) against a simulated fleet and an update server in a network namespace
of its own; here, that secrets (the device password, the DDNS password, the WiFi key) never reach
quillmark-cli's command line nor Ansible's report.

    modules_netns.py QUILLMARK_CLI DEVICESIM UPDATESERVER
"""
import json
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, '..', 'support'))
import playbooks  # noqa: E402
import programs  # noqa: E402
import simnet  # noqa: E402

cli, devicesim, updateserver = (os.path.abspath(p) for p in sys.argv[1:4])
simnet.enter_netns()
simnet.setup_loopback()
work = simnet.work_folder()

PASSWORD = 'Lab-Sec-3k'
SECRETS = (PASSWORD, 'ddns-secret-9', 'wifi-secret-9')
SEARCH = '127.43.0.1:34569'

sim = simnet.Sim(devicesim, work, 'lab', ['--search', SEARCH, '--search-rate', '0'],
                 fleet={'count': 6, 'password': PASSWORD, 'base': '127.43.1.10',
                        'defaults': {'burnMs': 300, 'rebootMs': 400, 'statusLingerMs': 200},
                        # An ONVIF-only camera (no answer to our search) for NTP and the host name.
                        'devices': [{'address': '127.43.1.40', 'httpPort': 8080, 'mac': '00:12:34:77:00:40',
                                     'onvif': {'enabled': True, 'only': True}}]})
served = os.path.join(work, 'served')
os.makedirs(served)
programs.write_program(os.path.join(served, 'IPC.bin'), 'V4.02.R12.34500140.10010.131800', '2024-05-01')
with open(os.path.join(served, 'catalogue.json'), 'w') as f:
    json.dump({'3450014010010131800': {'FileName': 'IPC.bin', 'Date': '2024-05-01'}}, f)
simnet.start_peer(updateserver, ['--folder', served, '--listen', '127.43.0.2:8083'], 'updateserver ready',
                  os.path.join(work, 'updateserver.out'))
program = programs.write_program(os.path.join(work, 'NVR.bin'), 'V2.20.R07.00000000.10000.000000')

ansible = playbooks.Ansible(work, cli)
rc, report, output = ansible.play(
    os.path.join(here, 'lab-inventory.yml'), os.path.join(here, 'modules.yml'),
    dict(quillmark_cli=ansible.cli, quillmark_password=PASSWORD, sim_log=sim.log_path, search=SEARCH,
         firmware_file=program),
    environment=dict(QUILLMARK_UPDATESERVER='127.43.0.2:8083', QUILLMARK_DATAFOLDER=os.path.join(work, 'data')))
failed = ['%s: %s %s' % (task['task'], task['result'].get('msg') or task['result'], task['result'].get('assertion', ''))
          for task in (report or {}).get('tasks', []) if task['status'] == 'failed']
# What the failures the playbook provokes said, for a failed assert.
failed += ['  (%s: %s)' % (task['task'], task['result'].get('msg'))
           for task in (report or {}).get('tasks', []) if failed and task['status'] == 'ignored']
simnet.check('every task of modules.yml passes, its asserts included', rc == 0 and report is not None and not failed,
             '\n'.join(failed) or output[-4000:])

lines = ansible.command_lines()
simnet.check('quillmark-cli ran (%d command lines)' % len(lines), len(lines) > 10, lines)
for secret in SECRETS:
    simnet.check('%s is never on quillmark-cli\'s command line' % secret,
                 not any(secret in word for words, _ in lines for word in words), lines)
    simnet.check('%s never shows in Ansible\'s report' % secret, secret not in output)
simnet.check('every command had the password in its environment', all(env for _, env in lines), lines)

sys.exit(simnet.finish())
