/*
 * Maps an SDK log-in error code to its message: loginErrorSource picks the untranslated text and
 * loginErrorText translates it.
 */
#include "maintenance/LoginErrors.h"

#include "devices/sdk/DeviceSdk.h"

#include <QCoreApplication>

const char *loginErrorSource(int code, LoginTextStyle style)
{
    const bool dialog = style == LoginTextStyle::Dialog;
    // QT_TRANSLATE_NOOP only marks each string for translation and returns it unchanged; the
    // lookup happens in loginErrorText.
    switch (code) {
    case SDK_NETWORK_ERROR: return QT_TRANSLATE_NOOP("LeftWidget", "Network is error");
    case SDK_SYSTEM_BUSY: return QT_TRANSLATE_NOOP("LeftWidget", "System is busying");
    case SDK_TIMEOUT: return QT_TRANSLATE_NOOP("LeftWidget", "Login timeout");
    case SDK_LOGIN_BAD_PASSWORD: return QT_TRANSLATE_NOOP("LeftWidget", "Password is error");
    case SDK_LOGIN_NO_USER: return QT_TRANSLATE_NOOP("LeftWidget", "The user is not existed");
    case SDK_LOGIN_USER_LOCKED: return QT_TRANSLATE_NOOP("LeftWidget", "The user is locked");
    case SDK_LOGIN_BLACKLISTED: return QT_TRANSLATE_NOOP("LeftWidget", "The user is in blacklist");
    case SDK_LOGIN_ALREADY:
        // The Dialog style differs only for these two codes, taking the LoginDlg context and a
        // trailing period.
        return dialog ? QT_TRANSLATE_NOOP("LoginDlg", "The user has logined.")
                      : QT_TRANSLATE_NOOP("LeftWidget", "The user has logined");
    case SDK_LOGIN_NO_DEVICE:
        return dialog ? QT_TRANSLATE_NOOP("LoginDlg", "Cann't find the device.")
                      : QT_TRANSLATE_NOOP("LeftWidget", "Cann't find the device");
    // Any code not listed, success values included, gets the unknown-error text.
    default: return QT_TRANSLATE_NOOP("LeftWidget", "Unknow Error");
    }
}

QString loginErrorText(int code, const char *context, LoginTextStyle style)
{
    // A string is found only under the context it was marked with, so context has to match the one
    // style chose.
    return QCoreApplication::translate(context, loginErrorSource(code, style));
}
