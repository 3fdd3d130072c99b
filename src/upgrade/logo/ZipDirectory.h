#pragma once
// Packs the regular files of a folder tree into a zip archive: one deflated entry per file,
// named by its bare file name, with a zeroed date and time, no extra fields and no comments.
#include <QString>

// Replaces archivePath. Files are added in byte order of their names, a subfolder's files where
// the subfolder comes. 0 on success; -1 on failure, with the reason in *error when given; a
// failed archive is removed.
int zipDirectory(const QString &folder, const QString &archivePath, QString *error = nullptr);
