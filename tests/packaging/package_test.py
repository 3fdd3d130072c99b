#!/usr/bin/python3
"""The Debian package, built with cpack and checked with Debian's own tools: dpkg-deb lists the
three programs, the desktop entry, the icons and every runtime file (and not the simulator);
desktop-file-validate accepts the entry; the package unpacked with dpkg -x into a fresh folder,
mounted read-only as an installation is, starts (offscreen), finds its skin and translations,
and keeps the user's settings in the user's configuration folder.

    package_test.py BUILD_DIR SOURCE_DIR
"""
import os
import subprocess
import sys
import tempfile

build, source = sys.argv[1], sys.argv[2]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def run_in_read_only_install(root, home, timeout=120):
    """Runs the unpacked quillmark with /opt/quillmark of the unpacked tree mounted read-only, in
    a mount and network namespace of its own (loopback only)."""
    program = f"{root}/opt/quillmark/quillmark"
    script = ('ip link set lo up && mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && '
              'if touch "$1/.writable" 2>/dev/null; then echo "still writable" >&2; exit 3; fi && '
              'exec "$2"')
    command = ["unshare", "--mount", "--net"]
    if os.geteuid() != 0:
        command.append("--map-root-user")
    command += ["--", "/bin/sh", "-c", script, "sh", f"{root}/opt/quillmark", program]
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("QTWEBENGINE_", "QT_QUICK_", "QT_XCB_", "QUILLMARK_"))}
    # Under the sanitizers (a sanitizer build's package): the web engine's library trips the
    # new/delete type check, and its own leaks are recognised by its library in the stack only
    # with the slow unwinder; every other check stays on.
    if "ASAN_OPTIONS" in env:
        env["ASAN_OPTIONS"] += ":new_delete_type_mismatch=0"
    if "LSAN_OPTIONS" in env:
        env["LSAN_OPTIONS"] += ":fast_unwind_on_malloc=0"
    env.update(HOME=home, XDG_CONFIG_HOME=f"{home}/.config", XDG_DATA_HOME=f"{home}/.local/share",
               XDG_CACHE_HOME=f"{home}/.cache", QT_QPA_PLATFORM="offscreen",
               QUILLMARK_EXIT_AFTER_START="1", QUILLMARK_SEARCHDESTINATIONS="127.0.0.1:9")
    return run(command, env=env, timeout=timeout)


with tempfile.TemporaryDirectory(prefix="qm-package-") as tmp:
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
    expected = ["./opt/quillmark/quillmark", "./opt/quillmark/quillmark-cli",
                "./opt/quillmark/updateserver", "./opt/quillmark/libquillmark_webtitlebar.so",
                "./usr/share/applications/quillmark.desktop",
                "./usr/share/icons/hicolor/48x48/apps/quillmark.png",
                "./usr/share/icons/hicolor/256x256/apps/quillmark.png",
                "./opt/quillmark/language/Russian.qm", "./opt/quillmark/language/TradChinese.qm",
                "./opt/quillmark/language/tolvane_zh.qm"]
    runtime = f"{source}/runtime/files"
    for folder, _, files in os.walk(runtime):
        for name in files:
            expected.append("./opt/quillmark/" + os.path.relpath(f"{folder}/{name}", runtime))
    for name in expected:
        check(name in entries, f"the package holds {name}")
    for program in ("quillmark", "quillmark-cli", "updateserver"):
        check(entries.get(f"./opt/quillmark/{program}", "").startswith("-rwxr-xr-x"),
              f"{program} is an executable file")
    for link in ("quillmark", "quillmark-cli"):
        check(f"./usr/bin/{link} -> /opt/quillmark/{link}" in listing, f"/usr/bin/{link} links the program")
    check(not any("devicesim" in name for name in entries), "the simulator stays out")

    fields = run(["dpkg-deb", "-f", deb, "Package", "Depends"]).stdout
    check("Package: quillmark" in fields, "the package is called quillmark")
    check("libqt6webenginewidgets6" in fields and "libqt6webenginecore6-bin" in fields,
          f"it depends on the web engine and its helper: {fields}")
    conffiles = run(["dpkg-deb", "-I", deb, "conffiles"]).stdout
    check(conffiles.strip() == "/opt/quillmark/Config.ini", f"Config.ini is a conffile: {conffiles!r}")

    # Unpacked into a fresh folder, as installed.
    root = f"{tmp}/root"
    unpacked = run(["dpkg", "-x", deb, root])
    check(unpacked.returncode == 0, f"dpkg -x: {unpacked.stderr}")
    desktop = f"{root}/usr/share/applications/quillmark.desktop"
    valid = run(["desktop-file-validate", desktop])
    check(valid.returncode == 0 and not valid.stdout.strip(), f"desktop-file-validate: {valid.stdout}")
    with open(desktop) as f:
        entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
    check(entry.get("Exec") == "/opt/quillmark/quillmark"
          and os.access(root + entry.get("Exec", "/none"), os.X_OK), "the entry starts the program")
    check(entry.get("Icon") == "quillmark", "the entry names the installed icon")

    home = f"{tmp}/home"
    os.makedirs(home)
    first = run_in_read_only_install(root, home)
    user_config = f"{home}/.config/quillmark/Config.ini"
    print(first.stderr)
    check(first.returncode == 0, f"the unpacked program started and ended cleanly ({first.returncode})")
    check("quillmark: started with the web title bar, texts: English" in first.stderr,
          "it settled its web title bar, in English")
    for word in ("skin", "language", "Config.ini", "title bar is off"):
        check(word not in first.stderr, f"no problem about {word!r} at start")
    with open(f"{root}/opt/quillmark/Config.ini", "rb") as a:
        installed = a.read()
    check(os.path.isfile(user_config) and open(user_config, "rb").read() == installed,
          "the installed settings were copied to the user's folder")

    # The user's own settings are the ones read: here the Russian texts.
    with open(user_config, "wb") as f:
        f.write(installed.replace(b"\nSolution=\n", b"\nSolution=Russian\n"))
    second = run_in_read_only_install(root, home)
    print(second.stderr)
    check(second.returncode == 0 and "texts: ru" in second.stderr,
          "the user's Config.ini chose the Russian translation, found in the package")
    check("language" not in second.stderr and "skin" not in second.stderr, "no problem at the second start")

print("package test:", "FAILED" if failures else "passed")
sys.exit(1 if failures else 0)
