#include "online/ProgramsFolder.h"

#include "app/AppConfig.h"
#include "base/AtomicFile.h"
#include "base/ClearDirectory.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

QString defaultProgramsFolder()
{
    return writableDataDir() + QStringLiteral("/Programs");
}

namespace {

// Removes the hidden files in each subfolder of folder: the temporary files of downloads a run
// that died left behind (a download goes to ".NAME.XXXXXX" beside its file; no name the server
// gives starts with a dot, so nothing else there is hidden). clearDirectory keeps hidden entries,
// and one left in a device's folder would keep that folder, and every later run, from emptying.
void removeDeadDownloads(const QString &folder)
{
    const QFileInfoList devices = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &device : devices) {
        if (device.isSymLink())
            continue;
        QDir deviceFolder(device.filePath());
        const QFileInfoList hidden = deviceFolder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo &entry : hidden) {
            if (entry.fileName().startsWith(QLatin1Char('.')))
                deviceFolder.remove(entry.fileName());
        }
    }
}

}   // namespace

bool resetProgramsFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.exists() && info.isDir() && !info.isSymLink())
        removeDeadDownloads(folder);
    if (info.exists() && !(info.isDir() && !info.isSymLink() && clearDirectory(folder)))
        return false;
    return QDir().mkpath(folder);
}

bool isPlainIpv4Address(const QByteArray &address)
{
    const QList<QByteArray> parts = address.split('.');
    if (parts.size() != 4)
        return false;
    for (const QByteArray &part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (const char c : part) {
            if (c < '0' || c > '9')
                return false;
        }
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

QString deviceFolderPath(const QString &programsFolder, const QByteArray &address)
{
    if (!isPlainIpv4Address(address))
        return QString();
    return programsFolder + QLatin1Char('/') + QString::fromLatin1(address);
}

bool createDeviceFolder(const QString &programsFolder, const QByteArray &address)
{
    const QString folder = deviceFolderPath(programsFolder, address);
    // QDir::mkdir fails when the folder is already there.
    return !folder.isEmpty() && QDir().mkdir(folder);
}

bool isPlainFileName(const std::string &name)
{
    if (name.empty() || name.size() > 255 || name[0] == '.' || name.find("..") != std::string::npos)
        return false;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':')
            return false;
    }
    const QString text = QString::fromUtf8(name.data(), qsizetype(name.size()));
    return text.toUtf8() == QByteArray(name.data(), qsizetype(name.size()))
        && !text.contains(QChar::ReplacementCharacter);
}

QString firmwarePath(const QString &programsFolder, const QByteArray &address,
                     const std::string &fileName)
{
    const QString folder = deviceFolderPath(programsFolder, address);
    if (folder.isEmpty() || !isPlainFileName(fileName))
        return QString();
    const QString path = folder + QLatin1Char('/') + QString::fromStdString(fileName);
    if (path.toLocal8Bit().size() > kProgramPathLimit || QFileInfo(path).isSymLink()
        || !isInsideFolder(path, programsFolder))
        return QString();
    return path;
}
