#pragma once
// The question a log-in meets when the device shows another key than the one pinned for its MAC
// (SDK_LOGIN_KEY_CHANGED): the warning with both fingerprints, and "Accept the new key". Used by
// the log-in dialog (Add device) and the double-click log-in of a listed device; any feature
// whose log-in meets a changed key may offer it.
#include <QString>

class QWidget;

// Shows the warning for the device at `address` ("a.b.c.d:port") over `parent`. True when the user
// accepted the key and it is pinned now (the key the device shows then is the one shown in the
// warning); a failure to pin is told in a box. acceptedMac (optional) receives the MAC the
// accepted key names: from now on the device at the address is that device.
bool offerChangedKey(QWidget *parent, const QString &address, QString *acceptedMac = nullptr);
