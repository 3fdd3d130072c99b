#!/usr/bin/python3
"""scripts/check_layout.py refuses the includes that break the tower of subsystems. Each case
copies the tree, adds one throw-away include to one file and expects the checker to fail naming
that file and that include; the untouched copy passes, and its folder graph has no circle."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
CHECKER = os.path.join(ROOT, 'scripts', 'check_layout.py')


class TowerRules(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pristine = tempfile.mkdtemp(prefix='layout-')
        for folder in ('src', 'peers'):
            shutil.copytree(os.path.join(ROOT, folder), os.path.join(cls.pristine, folder))
        os.makedirs(os.path.join(cls.pristine, 'docs'))
        shutil.copy(os.path.join(ROOT, 'docs', 'architecture.md'), os.path.join(cls.pristine, 'docs'))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.pristine)

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix='layout-case-')
        self.fresh_copy()

    def fresh_copy(self):
        shutil.rmtree(self.root)
        shutil.copytree(self.pristine, self.root)

    def tearDown(self):
        shutil.rmtree(self.root)

    def check(self, *options):
        return subprocess.run([sys.executable, CHECKER, '--root', self.root, *options],
                              capture_output=True, text=True)

    def add_include(self, file, target):
        path = os.path.join(self.root, file if file.startswith('peers/') else os.path.join('src', file))
        self.assertTrue(os.path.isfile(path), file)
        self.assertTrue(os.path.isfile(os.path.join(self.root, 'src', target)), target)
        with open(path, encoding='utf-8') as f:
            text = f.read()
        with open(path, 'w', encoding='utf-8') as f:
            f.write(f'#include "{target}"\n' + text)

    def assertRefused(self, file, target, reason):
        self.add_include(file, target)
        run = self.check()
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        expected = f'{file}: includes '
        lines = [line for line in run.stderr.splitlines() if line.startswith(expected) and f'"{target}"' in line]
        self.assertTrue(lines, run.stderr)
        self.assertIn(reason, lines[0])

    def test_the_tree_as_it_is_passes_and_its_folder_graph_has_no_circle(self):
        run = self.check('--graph')
        self.assertEqual(run.returncode, 0, run.stderr)
        graph = {}
        for line in run.stdout.splitlines():
            if ' -> ' in line:
                folder, targets = line.split(' -> ')
                graph[folder] = set() if targets == '(nothing)' else set(targets.split(', '))
        self.assertIn('ui', graph)
        self.assertIn('widgets', graph)
        # Kahn's algorithm: a graph without a circle can be emptied leaf by leaf.
        remaining = {folder: set(targets) for folder, targets in graph.items()}
        while remaining:
            leaves = [folder for folder, targets in remaining.items() if not targets - {folder}]
            self.assertTrue(leaves, f'circle among {sorted(remaining)}')
            for leaf in leaves:
                del remaining[leaf]
            for targets in remaining.values():
                targets.difference_update(leaves)

    def test_a_panel_including_the_shell(self):
        self.assertRefused('maintenance/gui/ExportPanel.cpp', 'ui/Tolvane.h', 'below the shell')

    def test_a_feature_including_another_feature(self):
        self.assertRefused('network/settings/SettingsCopy.cpp', 'upgrade/UpgradeWorker.h',
                           'the feature network includes no other feature (upgrade)')

    def test_devices_including_a_feature(self):
        self.assertRefused('devices/sdk/LanDiscovery.cpp', 'maintenance/DeviceOperations.h',
                           'devices/ sits below the features')

    def test_more_breaks_of_the_tower(self):
        cases = [
            # (name, file, include, reason)
            ('the kit including a panel', 'widgets/Dialog.cpp', 'network/gui/ModifyIP.h',
             'the widget kit includes only'),
            ('a feature panel including another feature panel', 'online/gui/OnlineUpgradePanel.cpp',
             'upgrade/gui/UpgradePanel.h', 'includes no other feature'),
            ('base including app', 'base/Ipv4Address.cpp', 'app/AppConfig.h', 'base sits below app'),
            ('app including devices', 'app/Startup.cpp', 'devices/DeviceRowCells.h', 'app sits below devices'),
            ('core including the kit', 'devices/DeviceRowCells.cpp', 'widgets/CMessageBox.h', 'GUI header'),
        ]
        for name, file, target, reason in cases:
            with self.subTest(name):
                self.fresh_copy()
                self.assertRefused(file, target, reason)

    def test_the_wire_format_stays_apart(self):
        cases = [
            # (name, file, include, reason)
            ('the protocol library including the socket layer', 'devices/protocol/Frame.cpp',
             'base/Socket.h', 'holds only the wire format'),
            ('records including the SDK', 'devices/records/DeviceRecords.cpp', 'devices/sdk/DeviceSdk.h',
             'holds only the wire format'),
            ('the simulator including the SDK', 'peers/devicesim/SimDevice.cpp', 'devices/sdk/DeviceSdk.h',
             'the peers share only the wire format'),
            ('the update server including the socket layer', 'peers/updateserver/main.cpp',
             'base/Socket.h', 'the peers share only the wire format'),
        ]
        for name, file, target, reason in cases:
            with self.subTest(name):
                self.fresh_copy()
                self.assertRefused(file, target, reason)

    def test_a_circle_inside_a_subsystem(self):
        # devices/search already includes devices/sdk; the way back closes a circle.
        self.add_include('devices/sdk/LanDiscovery.cpp', 'devices/search/SearchResults.h')
        run = self.check()
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertIn('include cycle between folders:', run.stderr)
        self.assertIn('devices/sdk', run.stderr)


if __name__ == '__main__':
    unittest.main(verbosity=2)
