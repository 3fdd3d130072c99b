#pragma once
// The texts of a log-in: its success in a row, and the text shown for a failed log-in by the
// SDK's error code.
#include "devices/onvif/OnvifErrors.h"

#include <QString>

// A row's status after its device logged in (translated in the device panel's context).
inline const char *const kLoginSuccessText = QT_TRANSLATE_NOOP("LeftWidget", "Login Success");

// The log-in dialog words two of its texts slightly differently from the table's status column.
enum class LoginTextStyle { Table,
                            Dialog };

// Untranslated source text for code.
const char *loginErrorSource(int code, LoginTextStyle style = LoginTextStyle::Table);

// The text translated in the context of the class that shows it (the device panel by default).
QString loginErrorText(int code, const char *context = "LeftWidget",
                       LoginTextStyle style = LoginTextStyle::Table);

// The refusal of a device whose key is not the one pinned for its MAC, or that is not the device
// expected at the address (SDK_LOGIN_KEY_CHANGED), after this thread's failed log-in to address
// ("a.b.c.d:port"): names the device (both devices, when another answered), the keys and how to
// accept the new one (translated as the log-in dialog shows it).
QString keyChangedText(const QString &address);

// The text for a failed ONVIF call: the log-in texts where the code is one of them (wrong
// password, no device, time-out, ...), "No Login" for a row not logged in, else the device's own
// reason (translated in context).
QString onvifResultText(const OnvifError &error, const char *context = "LeftWidget");

// Why no session is opened while the known-devices file cannot be read
// (SDK_LOGIN_KEYS_UNREADABLE), after this thread's failed log-in.
QString keysUnreadableText();

// The whole story of this thread's failed log-in to address: keyChangedText() and
// keysUnreadableText() for those refusals, loginErrorText() for the rest.
QString loginRefusalText(int code, const QString &address, const char *context = "LeftWidget",
                         LoginTextStyle style = LoginTextStyle::Table);
