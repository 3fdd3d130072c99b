"""Writes the demo's update-server folder: firmware programs the simulated devices accept and a
catalogue offering them to the demo fleet's software versions.

    /usr/bin/python3 scripts/demo_firmware.py FOLDER
"""
import json
import os
import sys
import zipfile

# DevID (the software version after its third ".", dots removed) -> the offer. The fleet's devices
# are built between 2012-06-21 and 2020-02-29, so some are offered a file and some are "Newest".
OFFERS = {
    "3450014010010131800": ("IPC_V4.02.R12.bin", "2024-05-01", "Night mode fixed."),
    "0000000010000000000": ("NVR_V2.20.R07.bin", "2016-01-01", "Playback search is faster."),
    "0000000C10001040500": ("IPC_V3.00.R03.bin", "2025-01-15", "WiFi reconnects after a power cut."),
}
PART_BYTES = 3 * 1024 * 1024


def write_program(path):
    # Vendor "SkipCheck": the simulator accepts it whatever the device's hardware.
    desc = {"Hardware": "", "Vendor": "SkipCheck",
            "UpgradeCommand": [{"Command": "Burn", "FileName": "romfs.bin"}]}
    tmp = path + ".tmp"
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_STORED) as archive:
        archive.writestr("InstallDesc", json.dumps(desc))
        archive.writestr("romfs.bin", os.urandom(PART_BYTES))
    os.replace(tmp, path)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    catalogue = {}
    for dev_id, (name, date, change_log) in OFFERS.items():
        write_program(os.path.join(folder, name))
        catalogue[dev_id] = {"FileName": name, "Date": date, "FileLevel": "Latest", "ChangeLog": change_log}
    with open(os.path.join(folder, "catalogue.json"), "w") as out:
        json.dump(catalogue, out, indent=2)


if __name__ == "__main__":
    main()
