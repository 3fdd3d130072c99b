"""Runs ansible-playbook for the tests of the quillmark.devices collection: against this machine
(connection local), with the collection of this source tree, quillmark-cli behind a wrapper that
records every command line it is given, and Ansible's JSON report read back.
"""
import json
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
COLLECTIONS = os.path.normpath(os.path.join(HERE, '..', '..', 'ansible'))


class Ansible:
    def __init__(self, work, cli):
        self.work = work
        self.argv_log = os.path.join(work, 'cli-argv.log')
        # The wrapper records each command line (words separated by NUL, one command a line) and
        # whether the password came in the environment, then runs the real quillmark-cli.
        self.cli = os.path.join(work, 'quillmark-cli')
        with open(self.cli, 'w') as wrapper:
            wrapper.write('#!/bin/bash\n'
                          '{ printf "%%s\\0" "$@"; [ -n "${QUILLMARK_PASSWORD+set}" ] && printf "password-in-env";'
                          ' printf "\\n"; } >>%s\n'
                          'exec %s "$@"\n' % (self.argv_log, cli))
        os.chmod(self.cli, 0o755)
        config = os.path.join(work, 'ansible.cfg')
        with open(config, 'w') as cfg:
            cfg.write('[defaults]\ncollections_path = %s\nlocal_tmp = %s/ansible-local\nremote_tmp = %s/ansible-remote\n'
                      'retry_files_enabled = false\nhost_key_checking = false\nforks = 5\n'
                      'interpreter_python = /usr/bin/python3\ncallback_plugins = %s\n'
                      'callbacks_enabled = record_results\n' % (COLLECTIONS, work, work, os.path.join(HERE, 'callback_plugins')))
        self.results = os.path.join(work, 'results.json')
        self.environment = dict(os.environ, ANSIBLE_CONFIG=config, QUILLMARK_TEST_RESULTS=self.results,
                                ANSIBLE_NOCOLOR='1', HOME=work, LC_ALL='C.UTF-8', LANG='C.UTF-8',
                                QUILLMARK_KNOWNDEVICESFILE=os.path.join(work, 'known-devices'),
                                QUILLMARK_ONVIFDESTINATION='off')
        for name in ('QUILLMARK_PASSWORD', 'QUILLMARK_CLI', 'QT_LOGGING_RULES'):
            self.environment.pop(name, None)

    def play(self, inventory, playbook, extra_vars, check=False, environment=None):
        """Runs the playbook; returns (exit status, the results it recorded or None, its output)."""
        command = ['ansible-playbook', '-i', inventory, playbook, '-e', json.dumps(extra_vars), '--diff']
        if check:
            command.append('--check')
        if os.path.exists(self.results):
            os.unlink(self.results)
        process = subprocess.run(command, capture_output=True, text=True, timeout=900,
                                 env=dict(self.environment, **(environment or {})), cwd=self.work)
        output = process.stdout + process.stderr
        report = None
        if os.path.exists(self.results):
            with open(self.results) as results:
                report = json.load(results)
        return process.returncode, report, output

    def command_lines(self):
        """Every quillmark-cli command line so far: (words, whether the password came in the environment)."""
        if not os.path.exists(self.argv_log):
            return []
        lines = []
        with open(self.argv_log, 'rb') as log:
            for line in log.read().split(b'\n'):
                if line:
                    words, _, tail = line.rpartition(b'\0')
                    lines.append(([w.decode(errors='replace') for w in words.split(b'\0')], tail == b'password-in-env'))
        return lines


def totals(report):
    """Summed over the hosts: ok, changed, failures, unreachable."""
    stats = report['stats'].values()
    return {key: sum(host[key] for host in stats) for key in ('ok', 'changed', 'failures', 'unreachable')}


def task_results(report, name):
    """{host: result} of the task named name."""
    return dict((task['host'], task['result']) for task in report['tasks'] if task['task'] == name)
