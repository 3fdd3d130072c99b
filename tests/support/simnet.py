"""For the Python tests that run in a network namespace of their own (nothing they send reaches
the machine's real interfaces), with simulated fleets and an update server on its loopback.

    import simnet
    simnet.enter_netns()                        # re-runs the script in a new namespace (77: none here)
    work = simnet.work_folder()
    sim = simnet.Sim(devicesim, work, 'north', ['--count', '3', '--base', '127.41.1.10',
                                               '--search', '127.41.0.1:34569'])
    ... sim.writes() ... sim.log() ...
    simnet.check('three devices found', len(devices) == 3, details)
    sys.exit(simnet.finish())

Started processes end when the script does.
"""
import atexit
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
_processes = []
_failures = []

# Lines of the simulator's log for anything written to a device: the network record without log-in,
# a configuration record, an upgrade, a restart.
WRITE_EVENTS = ('NOLOGIN_WRITE from', 'CONFIG_SET', 'UPGRADE_BEGIN', 'restarting (')


def enter_netns():
    """Re-runs this script in a new network namespace with loopback up and the kernel's echo
    replies off (a planned address then answers a probe only where a test plays a host there).
    Exits 77 when no namespace can be made here."""
    if os.environ.get('QM_IN_NETNS') == '1':
        return
    if subprocess.run(['unshare', '--net', 'true'], stderr=subprocess.DEVNULL).returncode != 0:
        print('SKIP: cannot create a network namespace')
        sys.exit(SKIPPED)
    environment = dict(os.environ, QM_IN_NETNS='1')
    os.execvpe('unshare', ['unshare', '--net', sys.executable] + sys.argv, environment)


def setup_loopback():
    subprocess.run(['ip', 'link', 'set', 'lo', 'up'], check=True)
    set_echo_replies(False)


def set_echo_replies(on):
    with open('/proc/sys/net/ipv4/icmp_echo_ignore_all', 'w') as knob:
        knob.write('0' if on else '1')


def work_folder():
    folder = tempfile.mkdtemp(prefix='quillmark-test-')
    atexit.register(shutil.rmtree, folder, True)
    return folder


def _stop_all():
    for process in _processes:
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
    for process in _processes:
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()


atexit.register(_stop_all)


def start_peer(program, arguments, ready_text, out_path, environment=None, timeout=15):
    """Starts a peer program and waits for its ready line on standard output; returns the process."""
    with open(out_path, 'w') as out:
        process = subprocess.Popen([program] + arguments, stdout=out, stderr=subprocess.STDOUT,
                                   env=dict(os.environ, **(environment or {})))
    _processes.append(process)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        with open(out_path) as out:
            if ready_text in out.read():
                return process
        if process.poll() is not None:
            break
        time.sleep(0.05)
    with open(out_path) as out:
        raise RuntimeError('%s did not start: %s' % (program, out.read()))


class Sim:
    """A devicesim fleet, logging to WORK/NAME.log. fleet: a fleet file's object (docs/simulator.md),
    written to WORK/NAME.json and given with --fleet."""

    def __init__(self, devicesim, work, name, arguments, admin_password='', fleet=None):
        self.log_path = os.path.join(work, name + '.log')
        open(self.log_path, 'w').close()
        if fleet is not None:
            fleet_path = os.path.join(work, name + '.json')
            with open(fleet_path, 'w') as out:
                json.dump(fleet, out)
            arguments = ['--fleet', fleet_path] + arguments
        environment = {'QUILLMARK_SIM_PASSWORD': admin_password}
        self.process = start_peer(devicesim, arguments + ['--shared-salts', '--log', self.log_path],
                                  'devicesim ready', os.path.join(work, name + '.out'), environment)

    def log(self):
        with open(self.log_path, errors='replace') as log:
            return log.read()

    def writes(self):
        """The log lines of writes so far."""
        return [line for line in self.log().splitlines() if any(event in line for event in WRITE_EVENTS)]

    def wait_for_log(self, text, timeout=15, count=1):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.log().count(text) >= count:
                return True
            time.sleep(0.05)
        return False


def check(description, ok, details=''):
    print('%s - %s' % ('ok  ' if ok else 'FAIL', description))
    if not ok:
        _failures.append(description)
        if details:
            print('       ' + str(details).replace('\n', '\n       '))
    return ok


def finish():
    """The script's exit status: 1 when any check failed."""
    if _failures:
        print('%d check(s) failed' % len(_failures))
    return 1 if _failures else 0
