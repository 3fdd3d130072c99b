#pragma once
// Texts of the online upgrade, translated in the device panel's context ("LeftWidget"), where
// they are shown in the status column.
#include <QString>
#include <QtGlobal>

// The text of a download result code: "Newest", "Timeout", "NetworkError", "ServerError",
// "ServerUNAvailable", "ParamError", "NotFound", and "UnKnown" for every other code (0, -1 and 9
// included; a finished download shows downloadResultText instead).
QString onlineResultText(int code);

// "DownLoadSuccess" for 0, else onlineResultText(code).
QString downloadResultText(int code);

// The status column during a download: "DownProcess <percent>", or "Download the program fails"
// for -1.
QString downloadProgressText(int percent);

// Texts of the online upgrade run, for the device panel.
inline const char *const kNoDeviceSelectedText = QT_TRANSLATE_NOOP("LeftWidget", "Please Select a Device");
inline const char *const kDeviceFolderFailedText = QT_TRANSLATE_NOOP("LeftWidget", "Failed to create directory");
// A ticked row beyond the downloads one run makes.
inline const char *const kNotIncludedText = QT_TRANSLATE_NOOP(
    "LeftWidget", "Not included: one online upgrade takes at most 64 devices");
// Message boxes of the online upgrade: title and button.
inline const char *const kOnlinePromptTitle = QT_TRANSLATE_NOOP("LeftWidget", "Prompt");
inline const char *const kOnlineOkButton = QT_TRANSLATE_NOOP("LeftWidget", "OK");
inline const char *const kOnlineBusyText = QT_TRANSLATE_NOOP(
    "LeftWidget", "Devices are still being upgraded. Start the online upgrade again when they have finished.");
inline const char *const kNoUpdateServerText = QT_TRANSLATE_NOOP(
    "LeftWidget", "No update server is set. Set UpdateServer (host:port) in section [Online] of Config.ini.");
inline const char *const kBadUpdateServerText = QT_TRANSLATE_NOOP(
    "LeftWidget", "The update server setting must be host:port, not:");
inline const char *const kProgramsFolderFailedText = QT_TRANSLATE_NOOP(
    "LeftWidget", "The folder for downloaded programs cannot be emptied or created:");

// The text translated in the device panel's context.
QString onlineText(const char *source);
