#!/usr/bin/python3
"""Start-up of the desktop program: time from start until its main window is mapped on a private
X server (Xvfb, observed from outside with xwininfo), and the memory of the whole process tree
(the program and every helper process it started) a few seconds after start, when the title bar
has loaded: the sum of resident sizes (RSS) and of proportional sizes (PSS, shared pages split
between the processes that share them).

Runs in a network namespace of its own (unshare --net, loopback only), so nothing the program
does at start reaches a real interface.

    bench/startup_bench.py BUILD_BIN_DIR [RUNS]      e.g. bench/startup_bench.py build/bin 5
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time


def in_own_namespace():
    if os.environ.get("QUILLMARK_BENCH_NETNS") == "1":
        return
    env = dict(os.environ, QUILLMARK_BENCH_NETNS="1")
    command = ["unshare", "--net", "--", "/bin/sh", "-c",
               'ip link set lo up && exec "$@"', "sh", sys.executable] + sys.argv
    if os.geteuid() != 0:
        command.insert(1, "--map-root-user")
    sys.exit(subprocess.call(command, env=env))


def process_tree(root):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(entry))
        except OSError:
            pass
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo.extend(children.get(pid, []))
    return tree


def memory_kib(pids):
    rss = pss = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Rss:"):
                        rss += int(line.split()[1])
                    elif line.startswith("Pss:"):
                        pss += int(line.split()[1])
        except OSError:
            pass
    return rss, pss


def window_shown(display):
    out = subprocess.run(["xwininfo", "-display", display, "-root", "-tree"],
                         capture_output=True, text=True).stdout
    return '"Quillmark"' in out


def one_run(program, display, settle_s):
    home = tempfile.mkdtemp(prefix="qm-bench-home-")
    env = dict(os.environ, DISPLAY=display, HOME=home, QT_QPA_PLATFORM="xcb",
               XDG_CONFIG_HOME=home + "/.config", XDG_CACHE_HOME=home + "/.cache",
               XDG_DATA_HOME=home + "/.local/share",
               QUILLMARK_SEARCHDESTINATIONS="127.0.0.1:9")
    start = time.monotonic()
    proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    shown = None
    deadline = start + 30
    while time.monotonic() < deadline and proc.poll() is None:
        if window_shown(display):
            shown = time.monotonic() - start
            break
        time.sleep(0.01)
    time.sleep(settle_s)
    pids = process_tree(proc.pid)
    rss, pss = memory_kib(pids)
    if os.environ.get("QUILLMARK_BENCH_VERBOSE"):
        for pid in pids:
            try:
                with open(f"/proc/{pid}/cmdline") as f:
                    name = f.read().split("\0")
                r, p = memory_kib([pid])
                kind = next((a for a in name if a.startswith("--type=")), "")
                print(f"    {pid} {os.path.basename(name[0])} {kind}: RSS {r / 1024:.0f} MiB, PSS {p / 1024:.0f} MiB")
            except OSError:
                pass
    proc.terminate()
    try:
        _, err = proc.communicate(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        _, err = proc.communicate()
    shutil.rmtree(home, ignore_errors=True)
    return shown, rss, pss, len(pids), err


def main():
    in_own_namespace()
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    program = os.path.join(sys.argv[1], "quillmark")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    display = ":%d" % (100 + os.getpid() % 800)   # one of its own per run of the benchmark
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(200):
            if subprocess.run(["xwininfo", "-display", display, "-root"], capture_output=True).returncode == 0:
                break
            time.sleep(0.05)
        shown_times, rsses, psses = [], [], []
        for i in range(runs):
            shown, rss, pss, count, err = one_run(program, display, settle_s=4.0)
            print(f"run {i + 1}: window {'%.3f s' % shown if shown else 'never'}, "
                  f"{count} processes, RSS {rss / 1024:.0f} MiB, PSS {pss / 1024:.0f} MiB")
            if shown is None:
                print(err, file=sys.stderr)
            else:
                shown_times.append(shown)
            rsses.append(rss)
            psses.append(pss)
        if shown_times:
            shown_times.sort()
            print(f"window shown: median {shown_times[len(shown_times) // 2]:.3f} s")
        rsses.sort()
        psses.sort()
        print(f"process tree: median RSS {rsses[len(rsses) // 2] / 1024:.0f} MiB, "
              f"median PSS {psses[len(psses) // 2] / 1024:.0f} MiB")
    finally:
        xvfb.terminate()
        xvfb.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
