#pragma once
// The folder "Programs" that holds downloaded firmware: one subfolder per device address, each
// holding the file the update server named. Every online upgrade run starts by emptying it.
#include <QByteArray>
#include <QString>

constexpr int kProgramPathLimit = 255;   // bytes of local text: DEV_INFO::szProgramPath

// writableDataDir() + "/Programs": beside the executable, or in the user's data folder
// (~/.local/share/quillmark) when the program's folder is read-only.
QString defaultProgramsFolder();

// Empties the folder (clearDirectory) when it exists, then creates it when it is missing.
// Downloads a dead run left half-done (hidden temporary files in a device's folder) are removed
// too. False when either fails.
bool resetProgramsFolder(const QString &folder);

// Four decimal numbers 0 to 255 joined by "."; nothing else is used as a folder name.
bool isPlainIpv4Address(const QByteArray &address);

// folder + "/" + address, for a plain IPv4 address; empty otherwise.
QString deviceFolderPath(const QString &programsFolder, const QByteArray &address);

// Creates the device's subfolder. False when the address is not a plain IPv4 address or the
// folder cannot be created, also when it already exists (two devices with one address must not
// share it).
bool createDeviceFolder(const QString &programsFolder, const QByteArray &address);

// A file name from the update server usable as it is: not empty, not "." or "..", no "/", "\",
// "..", ":", NUL or other control character, valid UTF-8, not starting with "." (hidden files
// would outlive the folder's emptying), and short enough for a file system entry.
bool isPlainFileName(const std::string &name);

// The download path of a device's file: programsFolder/address/fileName when the address and
// the name are plain, the path fits kProgramPathLimit bytes of local text and lies inside the
// programs folder once links are resolved. Empty otherwise.
QString firmwarePath(const QString &programsFolder, const QByteArray &address,
                     const std::string &fileName);
