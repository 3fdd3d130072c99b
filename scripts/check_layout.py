#!/usr/bin/python3
"""Checks the rule of the source tree: every <subsystem>/gui/ folder and src/ui/ are the GUI
library, everything else under src/ is core. A core file must not include a Qt Widgets header,
a gui/ or ui/ header, or a form header (ui_*.h); the core folders, linked by their includes,
must form no cycle; and the tree on docs/architecture.md ("### The tree") must list exactly the
folders of src/ and peers/.

  scripts/check_layout.py [--graph] [--widgets-dir DIR]

--graph prints the include graph of the core folders (one "folder -> folders" line each).
--widgets-dir names Qt's QtWidgets include folder; its header names are the Widgets headers
(without it, the folder is looked for beside the usual Debian Qt 6 headers).
Exits 1 and names every offending include or cycle; 0 when the tree keeps the rule.
"""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
SRC = os.path.join(ROOT, 'src')
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
DEFAULT_WIDGETS_DIRS = ['/usr/include/x86_64-linux-gnu/qt6/QtWidgets',
                        '/usr/include/aarch64-linux-gnu/qt6/QtWidgets', '/usr/include/qt6/QtWidgets']
# Used only when no QtWidgets folder is found.
FALLBACK_WIDGETS = {'QWidget', 'QApplication', 'QDialog', 'QMessageBox', 'QPushButton', 'QLabel',
                    'QLineEdit', 'QTableView', 'QHeaderView', 'QMenu', 'QAction', 'QFileDialog',
                    'QMainWindow', 'QAbstractButton', 'QLayout', 'QVBoxLayout', 'QHBoxLayout'}


def is_gui(rel):
    """rel: a path below src/, with forward slashes."""
    parts = rel.split('/')
    return parts[0] in ('ui', 'widgets') or 'gui' in parts[:-1]


def widgets_headers(folder):
    if folder and os.path.isdir(folder):
        names = set(os.listdir(folder))
        return names | {n[:-2] for n in names if n.endswith('.h')}
    return FALLBACK_WIDGETS


def core_files():
    for base, dirs, files in os.walk(SRC):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(('.h', '.cpp')):
                continue
            rel = os.path.relpath(os.path.join(base, name), SRC).replace(os.sep, '/')
            if not is_gui(rel):
                yield rel


def documented_folders():
    """The folders the tree block of docs/architecture.md lists (first word of each line)."""
    with open(os.path.join(ROOT, 'docs', 'architecture.md'), encoding='utf-8') as f:
        text = f.read()
    block = re.search(r'### The tree\n.*?```\n(.*?)```', text, re.S)
    if not block:
        return None
    return {line.split()[0].rstrip('/') for line in block.group(1).splitlines() if line.strip()}


def actual_folders():
    folders = set()
    for top in ('src', 'peers'):
        for base, dirs, _ in os.walk(os.path.join(ROOT, top)):
            rel = os.path.relpath(base, ROOT).replace(os.sep, '/')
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


def main(argv):
    widgets_dir = None
    if '--widgets-dir' in argv:
        widgets_dir = argv[argv.index('--widgets-dir') + 1]
    else:
        widgets_dir = next((d for d in DEFAULT_WIDGETS_DIRS if os.path.isdir(d)), None)
    widgets = widgets_headers(widgets_dir)

    problems, graph = [], {}
    for rel in core_files():
        folder = os.path.dirname(rel)
        graph.setdefault(folder, set())
        with open(os.path.join(SRC, rel), encoding='utf-8') as f:
            text = f.read()
        for quote, target in INCLUDE.findall(text):
            if quote == '<':
                name = target.split('/')[-1]
                module = target.split('/')[0] if '/' in target else None
                if module == 'QtWidgets' or target == 'QtWidgets' or (module is None and name in widgets):
                    problems.append(f'{rel}: includes the Qt Widgets header <{target}>')
                continue
            if os.path.basename(target).startswith('ui_'):
                problems.append(f'{rel}: includes the form header "{target}"')
                continue
            if not os.path.isfile(os.path.join(SRC, target)):
                continue   # a header beside the file, or not ours
            if is_gui(target):
                problems.append(f'{rel}: includes the GUI header "{target}"')
                continue
            target_folder = os.path.dirname(target)
            if target_folder != folder:
                graph[folder].add(target_folder)

    for cycle in find_cycles(graph):
        problems.append('include cycle between core folders: ' + ' -> '.join(cycle))

    documented = documented_folders()
    if documented is None:
        problems.append('docs/architecture.md: no "### The tree" block')
    else:
        actual = actual_folders()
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
        print(f'layout: {sum(1 for _ in core_files())} core files in {len(graph)} folders; '
              'no Widgets or gui/ includes, no include cycle between folders; the tree matches '
              'docs/architecture.md')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
