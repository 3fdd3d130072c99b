#!/usr/bin/python3
"""Checks the rules of the source tree.

The GUI library is every <subsystem>/gui/ folder, src/widgets/ (the widget kit) and src/ui/ (the
shell); everything else under src/ is core. A core file must not include a Qt Widgets header, a
GUI header or a form header (ui_*.h).

The subsystems form a tower; every include goes to the file's own subsystem or down:

  level 3  ui                                    the shell: main window, device panel; anything below
  level 2  maintenance  network  upgrade  online the features: never one another
  level 1  devices                               records, protocol, SDK, search, session
  level 0  app  base                             configuration and start-up; the ground floor
           (base includes nothing outside base; app includes base)

  widgets  the widget kit: base and app only, never a panel or the shell; every gui/ folder
           (and the shell) may include it, no gui/ folder may include the shell
  cli      quillmark-cli: any core file; nothing includes cli

The protocol library (devices/protocol and devices/records: frames, records, proofs, result
codes) is the wire format the product and the peers share: its files include nothing of src/
outside those two folders, and the files of peers/ include nothing of src/ but them.

The folders of src/, linked by their includes, must form no cycle; and the tree on
docs/architecture.md ("### The tree") must list exactly the folders of src/ and peers/.

  scripts/check_layout.py [--graph] [--widgets-dir DIR] [--root DIR]

--graph prints the include graph of the folders of src/ (one "folder -> folders" line each).
--widgets-dir names Qt's QtWidgets include folder; its header names are the Widgets headers
(without it, the folder is looked for beside the usual Debian Qt 6 headers).
--root checks another copy of the tree (the checkout by default).
Exits 1 and names every offending include or cycle; 0 when the tree keeps the rules.
"""
import os
import re
import sys

DEFAULT_ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
DEFAULT_WIDGETS_DIRS = ['/usr/include/x86_64-linux-gnu/qt6/QtWidgets',
                        '/usr/include/aarch64-linux-gnu/qt6/QtWidgets', '/usr/include/qt6/QtWidgets']
# Used only when no QtWidgets folder is found.
FALLBACK_WIDGETS = {'QWidget', 'QApplication', 'QDialog', 'QMessageBox', 'QPushButton', 'QLabel',
                    'QLineEdit', 'QTableView', 'QHeaderView', 'QMenu', 'QAction', 'QFileDialog',
                    'QMainWindow', 'QAbstractButton', 'QLayout', 'QVBoxLayout', 'QHBoxLayout'}

SHELL = 'ui'
KIT = 'widgets'
CLI = 'cli'
FEATURES = ('maintenance', 'network', 'upgrade', 'online')
# What each subsystem may include besides itself.
MAY_INCLUDE = {
    'base': set(),
    'app': {'base'},
    'devices': {'base', 'app'},
    KIT: {'base', 'app'},
    SHELL: {'base', 'app', 'devices', KIT, *FEATURES},
    CLI: {'base', 'app', 'devices', *FEATURES},
}
for feature in FEATURES:
    MAY_INCLUDE[feature] = {'base', 'app', 'devices'}
# The protocol library: the wire format, shared with the peers.
WIRE_FOLDERS = ('devices/protocol', 'devices/records')


def is_gui(rel):
    """rel: a path below src/, with forward slashes."""
    parts = rel.split('/')
    return parts[0] in (SHELL, KIT) or 'gui' in parts[:-1]


def tower_problem(rel, target):
    """Why the include of target (below src/) by rel breaks the tower; None when it keeps it."""
    source, dest = rel.split('/')[0], target.split('/')[0]
    if source == dest:
        return None
    if dest == CLI:
        return f'{rel}: includes "{target}": nothing includes the files of quillmark-cli'
    if dest == KIT and is_gui(rel):
        return None   # every gui/ folder and the shell may use the widget kit
    if dest in MAY_INCLUDE.get(source, set()):
        return None
    if dest == SHELL and is_gui(rel):
        return f'{rel}: includes the shell header "{target}": panels and the widget kit sit below the shell'
    if source == KIT:
        return f'{rel}: includes "{target}": the widget kit includes only src/base and src/app'
    if source in FEATURES and dest in FEATURES:
        return f'{rel}: includes "{target}": the feature {source} includes no other feature ({dest})'
    if source == 'devices' and dest in FEATURES:
        return f'{rel}: includes "{target}": devices/ sits below the features and includes none'
    return f'{rel}: includes "{target}": {source} sits below {dest}'


def in_wire(path):
    return os.path.dirname(path) in WIRE_FOLDERS


def wire_problem(rel, target):
    """Why the include of target by rel (both below src/) leaves the protocol library."""
    if in_wire(rel) and not in_wire(target):
        return (f'{rel}: includes "{target}": the protocol library (devices/protocol, devices/records) '
                'holds only the wire format and includes nothing else of src/')
    return None


def peer_problems(root, src):
    """Includes of src/ files by peers/ files that are not the protocol library."""
    problems = []
    peers = os.path.join(root, 'peers')
    for rel in source_files(peers) if os.path.isdir(peers) else ():
        with open(os.path.join(peers, rel), encoding='utf-8') as f:
            text = f.read()
        for quote, target in INCLUDE.findall(text):
            if quote == '"' and os.path.isfile(os.path.join(src, target)) and not in_wire(target):
                problems.append(f'peers/{rel}: includes "{target}": the peers share only the wire '
                                'format with the product (devices/protocol, devices/records)')
    return problems


def widgets_headers(folder):
    if folder and os.path.isdir(folder):
        names = set(os.listdir(folder))
        return names | {n[:-2] for n in names if n.endswith('.h')}
    return FALLBACK_WIDGETS


def source_files(src):
    for base, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(('.h', '.cpp')):
                yield os.path.relpath(os.path.join(base, name), src).replace(os.sep, '/')


def documented_folders(root):
    """The folders the tree block of docs/architecture.md lists (first word of each line)."""
    with open(os.path.join(root, 'docs', 'architecture.md'), encoding='utf-8') as f:
        text = f.read()
    block = re.search(r'### The tree\n.*?```\n(.*?)```', text, re.S)
    if not block:
        return None
    return {line.split()[0].rstrip('/') for line in block.group(1).splitlines() if line.strip()}


def actual_folders(root):
    folders = set()
    for top in ('src', 'peers'):
        for base, dirs, _ in os.walk(os.path.join(root, top)):
            rel = os.path.relpath(base, root).replace(os.sep, '/')
            if rel.count('/') >= 1:
                folders.add(rel)
    return folders


def find_cycles(graph):
    """Every folder cycle, as lists of folders, found by depth-first search."""
    cycles, state, stack = [], {}, []

    def visit(node):
        state[node] = 'open'
        stack.append(node)
        for target in sorted(graph.get(node, ())):
            if state.get(target) == 'open':
                cycles.append(stack[stack.index(target):] + [target])
            elif target not in state:
                visit(target)
        stack.pop()
        state[node] = 'done'

    for node in sorted(graph):
        if node not in state:
            visit(node)
    return cycles


def option_value(argv, name, default):
    return argv[argv.index(name) + 1] if name in argv else default


def main(argv):
    root = os.path.abspath(option_value(argv, '--root', DEFAULT_ROOT))
    src = os.path.join(root, 'src')
    widgets_dir = option_value(argv, '--widgets-dir',
                               next((d for d in DEFAULT_WIDGETS_DIRS if os.path.isdir(d)), None))
    widgets = widgets_headers(widgets_dir)

    problems, graph, files = [], {}, 0
    for rel in source_files(src):
        files += 1
        folder = os.path.dirname(rel)
        graph.setdefault(folder, set())
        core = not is_gui(rel)
        with open(os.path.join(src, rel), encoding='utf-8') as f:
            text = f.read()
        for quote, target in INCLUDE.findall(text):
            if quote == '<':
                name = target.split('/')[-1]
                module = target.split('/')[0] if '/' in target else None
                widget_header = module == 'QtWidgets' or target == 'QtWidgets' or (module is None and name in widgets)
                if core and widget_header:
                    problems.append(f'{rel}: includes the Qt Widgets header <{target}>')
                continue
            if os.path.basename(target).startswith('ui_'):
                if core:
                    problems.append(f'{rel}: includes the form header "{target}"')
                continue
            if not os.path.isfile(os.path.join(src, target)):
                continue   # a header beside the file, or not ours
            if core and is_gui(target):
                problems.append(f'{rel}: includes the GUI header "{target}"')
                continue
            problem = tower_problem(rel, target) or wire_problem(rel, target)
            if problem:
                problems.append(problem)
            target_folder = os.path.dirname(target)
            if target_folder != folder:
                graph[folder].add(target_folder)

    problems += peer_problems(root, src)
    for cycle in find_cycles(graph):
        problems.append('include cycle between folders: ' + ' -> '.join(cycle))

    documented = documented_folders(root)
    if documented is None:
        problems.append('docs/architecture.md: no "### The tree" block')
    else:
        actual = actual_folders(root)
        for folder in sorted(actual - documented):
            problems.append(f'{folder}/: not in the tree of docs/architecture.md')
        for folder in sorted(documented - actual):
            problems.append(f'{folder}/: in the tree of docs/architecture.md but not in the source')

    if '--graph' in argv:
        for folder in sorted(graph):
            print(f'{folder} -> {", ".join(sorted(graph[folder])) or "(nothing)"}')
    for problem in problems:
        print(problem, file=sys.stderr)
    if not problems:
        print(f'layout: {files} files in {len(graph)} folders; no Widgets or GUI header in core, every '
              'include keeps the tower, the protocol library and the peers include only the wire '
              'format, no include cycle between folders; the tree matches docs/architecture.md')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
