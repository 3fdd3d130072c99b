/*
 * Maps SDK and ONVIF error codes to the texts shown for failed log-ins. loginErrorSource returns
 * untranslated strings marked with QT_TRANSLATE_NOOP so the translation tools collect them, and
 * loginErrorText translates them at run time in the caller's context. The key-changed and
 * unreadable-keys texts read DeviceSession::lastRefusedIdentity, so they belong right after this
 * thread's failed log-in; loginRefusalText chooses among all three.
 */
#include "devices/session/LoginMessages.h"

#include "devices/sdk/DeviceSdk.h"
#include "devices/sdk/DeviceSession.h"

#include <QCoreApplication>

const char *loginErrorSource(int code, LoginTextStyle style)
{
    // Only the already-logged-in and no-device codes differ by style; their dialog wording ends
    // with a period.
    const bool dialog = style == LoginTextStyle::Dialog;
    switch (code) {
    case SDK_NETWORK_ERROR: return QT_TRANSLATE_NOOP("LeftWidget", "Network is error");
    case SDK_SYSTEM_BUSY: return QT_TRANSLATE_NOOP("LeftWidget", "System is busying");
    case SDK_TIMEOUT: return QT_TRANSLATE_NOOP("LeftWidget", "Login timeout");
    case SDK_LOGIN_BAD_PASSWORD: return QT_TRANSLATE_NOOP("LeftWidget", "Password is error");
    case SDK_LOGIN_NO_USER: return QT_TRANSLATE_NOOP("LeftWidget", "The user is not existed");
    case SDK_LOGIN_USER_LOCKED: return QT_TRANSLATE_NOOP("LeftWidget", "The user is locked");
    case SDK_LOGIN_BLACKLISTED: return QT_TRANSLATE_NOOP("LeftWidget", "The user is in blacklist");
    case SDK_LOGIN_ALREADY:
        return dialog ? QT_TRANSLATE_NOOP("LoginDlg", "The user has logined.")
                      : QT_TRANSLATE_NOOP("LeftWidget", "The user has logined");
    case SDK_LOGIN_NO_DEVICE:
        return dialog ? QT_TRANSLATE_NOOP("LoginDlg", "Cann't find the device.")
                      : QT_TRANSLATE_NOOP("LeftWidget", "Cann't find the device");
    case SDK_LOGIN_KEY_CHANGED: return QT_TRANSLATE_NOOP("LeftWidget", "The device's key has changed");
    case SDK_LOGIN_KEYS_UNREADABLE: return QT_TRANSLATE_NOOP("LeftWidget", "The known devices file cannot be read");
    case SDK_DEVICE_UNPROVEN: return QT_TRANSLATE_NOOP("LeftWidget", "The device did not prove it knows the password");
    // Any code not listed above, 0 included, gives the generic text.
    default: return QT_TRANSLATE_NOOP("LeftWidget", "Unknow Error");
    }
}

QString loginErrorText(int code, const char *context, LoginTextStyle style)
{
    // Qt finds a translation only when context matches the one the string was marked in; otherwise
    // it returns the source text unchanged.
    return QCoreApplication::translate(context, loginErrorSource(code, style));
}

QString keyChangedText(const QString &address)
{
    static const char *const text = QT_TRANSLATE_NOOP(
        "LoginDlg",
        "Device %1 at %2 shows a key (%3) other than the one pinned when it was first seen (%4). "
        "Another host may be posing as the device: do not log in unless you know why the key "
        "changed. If the device was reset or replaced, accept its new key with \"Accept the new "
        "key\" or with: quillmark-cli trust %2");
    static const char *const otherDevice = QT_TRANSLATE_NOOP(
        "LoginDlg",
        "The device at %1 is %2 (key %3), not %4, the device expected there. Another host may be "
        "posing as the device: do not log in unless you know why another device answers at this "
        "address. If the device was replaced, accept the new one with \"Accept the new key\" or "
        "with: quillmark-cli trust %1");
    const DeviceIdentity who = DeviceSession::lastRefusedIdentity();
    // An expected MAC other than the one that answered means another device is at the address: the
    // other-device text fills address, answering MAC, its key and the expected MAC. Otherwise it
    // fills MAC, address, the key shown and the pinned key.
    if (!who.expectedMac.isEmpty() && who.expectedMac != who.mac)
        return QCoreApplication::translate("LoginDlg", otherDevice).arg(address, who.mac, who.fingerprint, who.expectedMac);
    return QCoreApplication::translate("LoginDlg", text).arg(who.mac, address, who.fingerprint, who.pinned);
}

QString onvifResultText(const OnvifError &error, const char *context)
{
    // The listed codes get the same wording as a native log-in; for any other code the device's
    // own reason wins when it gave one.
    switch (error.code) {
    case ONVIF_NOT_LOGGED_IN:
        return QCoreApplication::translate(context, QT_TRANSLATE_NOOP("LeftWidget", "No Login"));
    case SDK_NETWORK_ERROR:
    case SDK_TIMEOUT:
    case SDK_LOGIN_BAD_PASSWORD:
    case SDK_LOGIN_NO_USER:
    case SDK_LOGIN_NO_DEVICE:
    case SDK_LOGIN_KEY_CHANGED:
        return loginErrorText(error.code, context);
    default:
        return error.reason.isEmpty() ? loginErrorText(error.code, context) : error.reason;
    }
}

QString keysUnreadableText()
{
    static const char *const text = QT_TRANSLATE_NOOP(
        "LoginDlg",
        "The file of known device keys cannot be read: %1. Without it no device can be told from a "
        "host posing as it, so no session is opened. Repair or move the file, or set "
        "KnownDevicesFile to another one.");
    // %1 is the problem the session layer recorded with the last refusal.
    return QCoreApplication::translate("LoginDlg", text).arg(DeviceSession::lastRefusedIdentity().problem);
}

QString loginRefusalText(int code, const QString &address, const char *context, LoginTextStyle style)
{
    // Only these two codes need data from the refusal; every other text depends on the code alone.
    if (code == SDK_LOGIN_KEY_CHANGED)
        return keyChangedText(address);
    if (code == SDK_LOGIN_KEYS_UNREADABLE)
        return keysUnreadableText();
    return loginErrorText(code, context, style);
}
