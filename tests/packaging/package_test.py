#!/usr/bin/python3
"""The Debian package, built with cpack and checked with Debian's own tools: dpkg-deb lists the
three programs, their library, the runtime files, the site-wide Config.ini, the links, manual
pages, copyright and changelog (and not the simulator); lintian finds no error or warning;
desktop-file-validate accepts the entry. The package unpacked with dpkg -x into a fresh folder,
mounted read-only as an installation is: the desktop program starts (offscreen), finds its skin
and translations and keeps the user's settings in the user's configuration folder; quillmark-cli
run by an unprivileged user upgrades a simulated device online with the packaged updateserver,
the download going to the user's data folder. Loopback only, in a network namespace.

    package_test.py BUILD_DIR SOURCE_DIR
"""
import os
import pwd
import re
import shutil
import subprocess
import sys
import tempfile

build, source = sys.argv[1], sys.argv[2]
failures = []
PROGRAMS = "usr/lib/quillmark"
FILES = "usr/share/quillmark"


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def clean_environment(home):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("QTWEBENGINE_", "QT_QUICK_", "QT_XCB_", "QUILLMARK_"))}
    env.update(HOME=home, XDG_CONFIG_HOME=f"{home}/.config", XDG_DATA_HOME=f"{home}/.local/share",
               XDG_CACHE_HOME=f"{home}/.cache")
    return env


def in_read_only_install(root, script, args, env, timeout):
    """Runs the shell script in a mount and network namespace of its own (loopback only), with the
    unpacked tree root mounted read-only as an installation is; $1 is root, then args."""
    prologue = ('ip link set lo up && mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && '
                'if touch "$1/usr/.writable" 2>/dev/null; then echo "still writable" >&2; exit 3; fi && ')
    command = ["unshare", "--mount", "--net"]
    if os.geteuid() != 0:
        command.append("--map-root-user")
    command += ["--", "/bin/sh", "-c", prologue + script, "sh", root] + args
    return run(command, env=env, timeout=timeout)


def start_desktop_program(root, home, timeout=120):
    env = clean_environment(home)
    # Under the sanitizers (a sanitizer build's package): the web engine's library trips the
    # new/delete type check, and its own leaks are recognised by its library in the stack only
    # with the slow unwinder; every other check stays on.
    if "ASAN_OPTIONS" in env:
        env["ASAN_OPTIONS"] += ":new_delete_type_mismatch=0"
    if "LSAN_OPTIONS" in env:
        env["LSAN_OPTIONS"] += ":fast_unwind_on_malloc=0"
    env.update(QT_QPA_PLATFORM="offscreen", QUILLMARK_EXIT_AFTER_START="1",
               QUILLMARK_SEARCHDESTINATIONS="127.0.0.9:9")
    return in_read_only_install(root, 'exec "$1/usr/bin/quillmark"', [], env, timeout)


# The online upgrade of one simulated device, inside the namespace: the packaged updateserver
# serves the demo's firmware, devicesim (a test peer, from the build) is the device, and
# quillmark-cli from the read-only tree runs as the user given (setpriv), with that user's home.
ONLINE_UPGRADE = r'''
root=$1 work=$2 devicesim=$3 user=$4 home=$5
"$root/usr/bin/updateserver" --folder "$work/firmware" --listen 127.0.0.1:0 >"$work/server.out" 2>"$work/server.err" &
server=$!
"$devicesim" --count 1 --base 127.0.1.10 --search 127.0.0.1:34569 \
  --burn-ms 200 --reboot-ms 200 --log "$work/sim.log" \
  --set '*:{"version":"V4.02.R11.34500140.10010.131800","buildTime":"2012-06-21"}' >"$work/sim.out" 2>&1 &
sim=$!
for i in $(seq 100); do
  grep -q "ready" "$work/server.out" && grep -q "ready" "$work/sim.out" && break
  sleep 0.1
done
address=$(sed -n 's/^updateserver ready: //p' "$work/server.out")
as_user=""
[ -n "$user" ] && as_user="setpriv --reuid=$user --regid=$(id -g "$user") --clear-groups --"
env QUILLMARK_UPDATESERVER="$address" QUILLMARK_PASSWORD= HOME="$home" XDG_CONFIG_HOME="$home/.config" \
  XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
  $as_user "$root/usr/bin/quillmark-cli" online-upgrade 127.0.1.10
status=$?
kill $server $sim
wait
exit $status
'''


def online_upgrade(root, tmp):
    """As user nobody when the test runs as root; else as the test's own user (no other can be
    taken on)."""
    home = f"{tmp}/home-online"
    os.makedirs(home)
    user = ""
    if os.geteuid() == 0:
        user = "nobody"
        entry = pwd.getpwnam(user)
        os.chown(home, entry.pw_uid, entry.pw_gid)
    env = clean_environment(home)
    result = in_read_only_install(root, ONLINE_UPGRADE,
                                  [f"{tmp}/work", f"{build}/bin/devicesim", user, home], env, 180)
    return result, home


with tempfile.TemporaryDirectory(prefix="qm-package-") as tmp:
    os.chmod(tmp, 0o755)   # the unprivileged user reaches the unpacked tree and its home
    made = run(["cpack", "--config", f"{build}/CPackConfig.cmake", "-G", "DEB", "-B", f"{tmp}/out"],
               timeout=900)
    debs = [f for f in os.listdir(f"{tmp}/out")] if os.path.isdir(f"{tmp}/out") else []
    debs = [f"{tmp}/out/{f}" for f in debs if f.endswith(".deb")]
    check(made.returncode == 0 and len(debs) == 1, f"cpack made one .deb: {made.stdout}{made.stderr}")
    if failures:
        sys.exit(1)
    deb = debs[0]

    # What dpkg-deb says is in it.
    listing = run(["dpkg-deb", "-c", deb]).stdout
    entries = {}
    for line in listing.splitlines():
        fields = line.split(None, 5)
        name = fields[5].split(" -> ")[0]
        entries[name] = fields[0]
    expected = [f"./{PROGRAMS}/quillmark", f"./{PROGRAMS}/quillmark-cli", f"./{PROGRAMS}/updateserver",
                f"./{PROGRAMS}/plugins/libquillmark_webtitlebar.so",
                "./usr/share/applications/quillmark.desktop",
                "./usr/share/icons/hicolor/48x48/apps/quillmark.png",
                "./usr/share/icons/hicolor/256x256/apps/quillmark.png",
                f"./{FILES}/language/Russian.qm", f"./{FILES}/language/TradChinese.qm",
                f"./{FILES}/language/tolvane_zh.qm", "./etc/quillmark/Config.ini",
                "./usr/share/man/man1/quillmark.1.gz", "./usr/share/man/man1/quillmark-cli.1.gz",
                "./usr/share/man/man1/updateserver.1.gz",
                "./usr/share/doc/quillmark/copyright", "./usr/share/doc/quillmark/changelog.gz"]
    runtime = f"{source}/runtime/files"
    for folder, _, files in os.walk(runtime):
        for name in files:
            relative = os.path.relpath(f"{folder}/{name}", runtime)
            if relative != "Config.ini":
                expected.append(f"./{FILES}/{relative}")
    for name in expected:
        check(name in entries, f"the package holds {name}")
    for program in ("quillmark", "quillmark-cli", "updateserver"):
        check(entries.get(f"./{PROGRAMS}/{program}", "").startswith("-rwxr-xr-x"),
              f"{program} is an executable file")
        check(f"./usr/bin/{program} -> ../lib/quillmark/{program}" in listing,
              f"/usr/bin/{program} links the program")
    check(not any("devicesim" in name for name in entries), "the simulator stays out")
    check(not any(name.startswith("./opt") for name in entries), "nothing in /opt")

    fields = run(["dpkg-deb", "-f", deb, "Package", "Depends"]).stdout
    check("Package: quillmark" in fields, "the package is called quillmark")
    check("libqt6webenginewidgets6" in fields and "libqt6webenginecore6-bin" in fields,
          f"it depends on the web engine and its helper: {fields}")
    conffiles = run(["dpkg-deb", "-I", deb, "conffiles"]).stdout
    check(conffiles.strip() == "/etc/quillmark/Config.ini", f"Config.ini is a conffile: {conffiles!r}")

    # Debian's own judge of a package: no error and no warning (information tags are explained
    # in the README).
    lintian = run(["lintian", "--allow-root", "--tag-display-limit", "0", "--display-info", deb], timeout=600)
    print("lintian:\n" + lintian.stdout + lintian.stderr)
    complaints = [line for line in lintian.stdout.splitlines() if re.match(r"^[EW]: ", line)]
    check(not complaints and "internal error" not in lintian.stderr.lower(),
          "lintian finds no error or warning: " + "; ".join(complaints))

    # Unpacked into a fresh folder, as installed.
    root = f"{tmp}/root"
    unpacked = run(["dpkg", "-x", deb, root])
    check(unpacked.returncode == 0, f"dpkg -x: {unpacked.stderr}")
    desktop = f"{root}/usr/share/applications/quillmark.desktop"
    valid = run(["desktop-file-validate", desktop])
    check(valid.returncode == 0 and not valid.stdout.strip(), f"desktop-file-validate: {valid.stdout}")
    with open(desktop) as f:
        entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
    check(entry.get("Exec") == "quillmark" and os.access(f"{root}/usr/bin/quillmark", os.X_OK),
          "the entry starts the program on the PATH")
    check(entry.get("Icon") == "quillmark", "the entry names the installed icon")

    home = f"{tmp}/home"
    os.makedirs(home)
    first = start_desktop_program(root, home)
    user_config = f"{home}/.config/quillmark/Config.ini"
    print(first.stderr)
    check(first.returncode == 0, f"the unpacked program started and ended cleanly ({first.returncode})")
    check("quillmark: started with the web title bar, texts: English" in first.stderr,
          "it settled its web title bar, in English")
    for word in ("skin", "language", "Config.ini", "title bar is off"):
        check(word not in first.stderr, f"no problem about {word!r} at start")
    with open(f"{root}/etc/quillmark/Config.ini", "rb") as a:
        installed = a.read()
    check(os.path.isfile(user_config) and open(user_config, "rb").read() == installed,
          "the site-wide settings were copied to the user's folder")

    # The user's own settings are the ones read: here the Russian texts.
    with open(user_config, "wb") as f:
        f.write(installed.replace(b"\nSolution=\n", b"\nSolution=Russian\n"))
    second = start_desktop_program(root, home)
    print(second.stderr)
    check(second.returncode == 0 and "texts: ru" in second.stderr,
          "the user's Config.ini chose the Russian translation, found in the package")
    check("language" not in second.stderr and "skin" not in second.stderr, "no problem at the second start")

    # The online upgrade from the read-only installation, by a user who may write only their home.
    os.makedirs(f"{tmp}/work")
    made = run(["/usr/bin/python3", f"{source}/scripts/demo_firmware.py", f"{tmp}/work/firmware"])
    check(made.returncode == 0, f"the firmware folder was made: {made.stderr}")
    upgraded, user_home = online_upgrade(root, tmp)
    print(upgraded.stdout + upgraded.stderr)
    check(upgraded.returncode == 0 and upgraded.stdout.rstrip().endswith("127.0.1.10 Upgrade Success"),
          f"an unprivileged user upgraded the device online from the installed programs ({upgraded.returncode})")
    download = f"{user_home}/.local/share/quillmark/Programs/127.0.1.10/IPC_V4.02.R12.bin"
    check(os.path.isfile(download), "the download went to the user's data folder")
    check(not os.path.exists(f"{root}/{PROGRAMS}/Programs"), "nothing was written beside the programs")
    shutil.rmtree(f"{tmp}/work/firmware", ignore_errors=True)

print("package test:", "FAILED" if failures else "passed")
sys.exit(1 if failures else 0)
