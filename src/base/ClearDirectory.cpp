/*
 * Empties a folder by recursing into real subfolders, removing each once emptied, and deleting
 * files and links.
 */
#include "base/ClearDirectory.h"

#include <QDir>
#include <QFileInfo>

bool clearDirectory(const QString &folder)
{
    QDir dir(folder);
    if (!QFileInfo(folder).isDir())
        return false;
    bool ok = true;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            ok = clearDirectory(entry.filePath()) && dir.rmdir(entry.fileName()) && ok;
        else
            ok = dir.remove(entry.fileName()) && ok;
    }
    return ok;
}
