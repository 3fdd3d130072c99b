#pragma once
#include <QString>

// Empties a folder and keeps it: removes every file and subfolder inside it, recursively.
// Hidden entries (names starting with a dot) stay. Symbolic links are removed, never followed.
// False when the folder does not exist or something inside could not be removed.
bool clearDirectory(const QString &folder);
