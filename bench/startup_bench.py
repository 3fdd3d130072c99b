#!/usr/bin/python3
"""Start-up of the desktop program: time from start until its main window is mapped on a private
X server (Xvfb, observed from outside with xwininfo), and the memory of the whole process tree
(the program and every helper process it started) a few seconds after start, when the title bar
has loaded: the sum of resident sizes (RSS) and of proportional sizes (PSS, shared pages split
between the processes that share them).

Runs in a network namespace of its own (unshare --net, loopback only), so nothing the program
does at start reaches a real interface.

    bench/startup_bench.py BUILD_BIN_DIR [RUNS] [--reference REF_BIN_DIR]
    e.g. bench/startup_bench.py build/bin 5 --reference /tmp/qm-ref/build/bin

The reference is a build of the program as it started before the window came first: commit
7ad51c6 (the web title bar built with the window, the web engine's multi-process defaults).
Build it with `git archive 7ad51c6 | tar -x -C DIR`, then configure and build its targets
quillmark and quillmark_runtime in DIR. With --reference the runs alternate between the two
programs, so the load of the machine weighs on both alike, and the figures end with the ratios
of this build's medians to the reference's (below 1: faster, smaller).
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
    """Whether the main window is mapped (a window that exists but is not mapped is not shown)."""
    out = subprocess.run(["xwininfo", "-display", display, "-name", "Quillmark"],
                         capture_output=True, text=True).stdout
    return "Map State: IsViewable" in out


def one_run(program, display, settle_s):
    home = tempfile.mkdtemp(prefix="qm-bench-home-")
    env = dict(os.environ, DISPLAY=display, HOME=home, QT_QPA_PLATFORM="xcb",
               XDG_CONFIG_HOME=home + "/.config", XDG_CACHE_HOME=home + "/.cache",
               XDG_DATA_HOME=home + "/.local/share",
               QUILLMARK_SEARCHDESTINATIONS="127.0.0.1:9")
    if os.geteuid() == 0:
        # The reference runs the engine's multi-process defaults, which refuse root with their
        # sandbox on; the lean single-process engine runs without it either way.
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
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


def median(values):
    values = sorted(values)
    return values[len(values) // 2] if values else None


def bench(programs, runs, display):
    """programs: {label: path}; runs each in turn, RUNS times. Returns {label: figures}."""
    figures = {label: {"shown": [], "rss": [], "pss": []} for label in programs}
    for i in range(runs):
        for label, program in programs.items():
            shown, rss, pss, count, err = one_run(program, display, settle_s=4.0)
            print(f"{label} run {i + 1}: window {'%.3f s' % shown if shown else 'never'}, "
                  f"{count} processes, RSS {rss / 1024:.0f} MiB, PSS {pss / 1024:.0f} MiB", flush=True)
            if shown is None:
                print(err, file=sys.stderr)
            else:
                figures[label]["shown"].append(shown)
            figures[label]["rss"].append(rss)
            figures[label]["pss"].append(pss)
    return figures


def summary(label, f):
    shown = median(f["shown"])
    print(f"{label}: window shown median {'%.3f s' % shown if shown else 'never'}, "
          f"process tree median RSS {median(f['rss']) / 1024:.0f} MiB, "
          f"median PSS {median(f['pss']) / 1024:.0f} MiB")


def main():
    in_own_namespace()
    args = sys.argv[1:]
    reference = None
    if "--reference" in args:
        at = args.index("--reference")
        if at + 1 >= len(args):
            print(__doc__, file=sys.stderr)
            return 2
        reference = os.path.join(args[at + 1], "quillmark")
        del args[at:at + 2]
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    programs = {"this build": os.path.join(args[0], "quillmark")}
    if reference:
        programs["reference"] = reference
    runs = int(args[1]) if len(args) > 1 else 5
    display = ":%d" % (100 + os.getpid() % 800)   # one of its own per run of the benchmark
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                             "-noreset"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(200):
            if subprocess.run(["xwininfo", "-display", display, "-root"], capture_output=True).returncode == 0:
                break
            time.sleep(0.05)
        figures = bench(programs, runs, display)
        for label, f in figures.items():
            summary(label, f)
        if reference:
            this, ref = figures["this build"], figures["reference"]
            if this["shown"] and ref["shown"]:
                print(f"ratio this build / reference: window shown "
                      f"{median(this['shown']) / median(ref['shown']):.2f}", end="")
            else:
                print("ratio this build / reference: window shown n/a", end="")
            if median(ref["rss"]) and median(ref["pss"]):
                print(f", RSS {median(this['rss']) / median(ref['rss']):.2f}, "
                      f"PSS {median(this['pss']) / median(ref['pss']):.2f}")
            else:
                print(", memory n/a")
    finally:
        xvfb.terminate()
        xvfb.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
