"""Upgrade programs the simulated devices accept, for the Python tests."""
import json
import os
import zipfile


def write_program(path, version=None, build_time=None, size=64 * 1024):
    """A zip program with InstallDesc (vendor "SkipCheck": any hardware takes it) and one part.
    version and build_time, when given, are what the device reports once it has burnt it."""
    desc = {'Hardware': '', 'Vendor': 'SkipCheck',
            'UpgradeCommand': [{'Command': 'Burn', 'FileName': 'romfs.bin'}]}
    if version is not None:
        desc['Version'] = version
    if build_time is not None:
        desc['BuildTime'] = build_time
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as archive:
        archive.writestr('InstallDesc', json.dumps(desc))
        archive.writestr('romfs.bin', os.urandom(size))
    return path
