#pragma once
// Packs the regular files of a folder tree into a zip archive: one deflated entry per file,
// named by its bare file name (UTF-8, flagged as such when not plain ASCII), with a zeroed date
// and time, no extra fields and no comments.
#include <QString>
#include <cstddef>

constexpr size_t kZipMaxEntries = 65535;   // what a zip archive holds without its 64-bit records

// Replaces archivePath through a temporary file (AtomicFile). Files are added in byte order of
// their names, a subfolder's files where the subfolder comes; links are left out. 0 on success;
// -1 on failure, with the reason in *error when given, and an existing archive left as it was.
// Refused before anything is written: a missing folder, an archive path inside the folder, two
// files of one name (entries keep bare names) and more than kZipMaxEntries files.
int zipDirectory(const QString &folder, const QString &archivePath, QString *error = nullptr);
