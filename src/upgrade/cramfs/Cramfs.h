#pragma once
// Writes a folder tree as a Linux compressed ROM file system image (cramfs, version 2 layout,
// little-endian, 4096-byte blocks compressed with zlib at level 9). Folders and regular files
// are stored; "Thumbs.db" and ".svn" entries are left out.
#include <QString>
#include <cstdio>

struct CramfsOptions {
    FILE *listing = nullptr;   // when set, the entries are listed there while they are laid out
    int threads = 0;           // threads compressing blocks; 0 = one per core; at most 64 are used
    int level = 9;             // zlib level of the blocks; devices expect 9, benchmarks compare others
};

// Builds the image of sourceDir in one memory buffer, then writes it to imagePath through a
// temporary file (AtomicFile). 0 on success; -1 on failure, with the reason in *error when
// given; an existing image file is then left as it was. An image path inside sourceDir is
// refused, and so is a file of 16 MiB or more (its 24-bit size field would cut it).
int makeCramfs(const QString &sourceDir, const QString &imagePath, const CramfsOptions &options = {},
               QString *error = nullptr);
