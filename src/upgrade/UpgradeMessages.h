#pragma once
// Texts of the firmware upgrade, shown in the device table's status column and in the upgrade's
// message boxes; translated in the device panel's context ("LeftWidget").
#include <QString>
#include <QtGlobal>

// The text of an upgrade error code from the device ("Invalid hardware", ...; "Unknow error" for
// any code without a text of its own).
QString upgradeErrorText(int code);

// "Send Progress: <percent>" while the file is sent, "Upgrade Progress: <percent>" while the
// device burns it.
QString sendProgressText(int percent);
QString upgradeProgressText(int percent);

// "<text>,<code>" and "<text>,ErrorCode:<code>" (the patterns are not translated).
QString withCode(const char *source, int code);
QString withErrorCode(const char *source, int code);
// "<text> <code>": the status channel's failures.
QString withSpacedCode(const char *source, int code);

// The text translated in the device panel's context.
QString upgradeText(const char *source);

// The status column.
inline const char *const kUpgradeInfoFailedText = QT_TRANSLATE_NOOP("LeftWidget", "Get Upgrade information failed");
inline const char *const kMakeProgramFailedText = QT_TRANSLATE_NOOP("LeftWidget", "Make Program Failed");
inline const char *const kLogoNotForOnvifText = QT_TRANSLATE_NOOP(
    "LeftWidget", "Logo programs are for devices of Quillmark's own protocol; an ONVIF device takes a program file");
inline const char *const kStartUpgradeText = QT_TRANSLATE_NOOP("LeftWidget", "Start Upgrade");
inline const char *const kUpgradeFailedText = QT_TRANSLATE_NOOP("LeftWidget", "Upgrade Failed");
inline const char *const kSendProgressText = QT_TRANSLATE_NOOP("LeftWidget", "Send Progress:");
inline const char *const kUpgradeProgressText = QT_TRANSLATE_NOOP("LeftWidget", "Upgrade Progress:");
inline const char *const kNeedUpgradeTwiceText = QT_TRANSLATE_NOOP("LeftWidget", "Special Firmware,Need Upgrade Twice");
inline const char *const kUpgradeSuccessText = QT_TRANSLATE_NOOP("LeftWidget", "Upgrade Success");
inline const char *const kUpgradeFailText = QT_TRANSLATE_NOOP("LeftWidget", "Upgrade Fail");
inline const char *const kConnectFailedText = QT_TRANSLATE_NOOP("LeftWidget", "connect Failed:");
inline const char *const kSelectFailedText = QT_TRANSLATE_NOOP("LeftWidget", "select Failed:");
inline const char *const kRecvErrorText = QT_TRANSLATE_NOOP("LeftWidget", "recv Error:");
// The device closed its status channel before it reported the outcome.
inline const char *const kStatusClosedText = QT_TRANSLATE_NOOP("LeftWidget", "Upgrade status connection closed");

// Message boxes.
inline const char *const kPromptTitle = QT_TRANSLATE_NOOP("LeftWidget", "Prompt");
inline const char *const kOkButton = QT_TRANSLATE_NOOP("LeftWidget", "OK");
inline const char *const kYesButton = QT_TRANSLATE_NOOP("LeftWidget", "Yes");
inline const char *const kNoButton = QT_TRANSLATE_NOOP("LeftWidget", "No");
inline const char *const kChooseFileCaption = QT_TRANSLATE_NOOP("LeftWidget", "Choose a file to open");
inline const char *const kUpgradeFileFilter = QT_TRANSLATE_NOOP(
    "LeftWidget", "Upgrade File(*.bin);;Logo Picture(*.gif *.jpg *.bmp);;Files(*.*)");
inline const char *const kPictureNotLogoText = QT_TRANSLATE_NOOP(
    "LeftWidget", "This file is a picture, but only GIF, JPG and BMP pictures (named .gif, .jpg or .bmp) "
                  "become a start-up logo; nothing was sent:");
inline const char *const kSelectProgramText = QT_TRANSLATE_NOOP("LeftWidget", "Please Select a Program");
inline const char *const kSelectDeviceText = QT_TRANSLATE_NOOP("LeftWidget", "Please Select a Device");
inline const char *const kProgramUnreadableText = QT_TRANSLATE_NOOP("LeftWidget", "The program file cannot be read:");
inline const char *const kProgramEmptyText = QT_TRANSLATE_NOOP("LeftWidget", "The program file is empty:");
inline const char *const kProgramTooLargeText = QT_TRANSLATE_NOOP(
    "LeftWidget", "The program file is larger than 2 GiB, more than a device takes:");
inline const char *const kUpgradeBusyText = QT_TRANSLATE_NOOP(
    "LeftWidget", "Devices are still being upgraded. Press Upgrade again when they have finished.");
inline const char *const kQuitWhileUpgradingText = QT_TRANSLATE_NOOP(
    "LeftWidget", "Devices are still being upgraded. A device whose upgrade is cut off keeps its old "
                  "firmware or has to be upgraded again. Quit anyway?");
