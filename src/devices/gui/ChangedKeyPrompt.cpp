/*
 * Asks the user whether to pin the new key a device now shows, and pins it through acceptDeviceKey
 * if they agree. The refused fingerprint is read before the box opens, so only the key the user
 * saw can be accepted.
 */
#include "devices/gui/ChangedKeyPrompt.h"

#include "devices/sdk/DeviceTrust.h"
#include "devices/session/LoginLogout.h"
#include "devices/session/LoginMessages.h"
#include "widgets/CMessageBox.h"

#include <QCoreApplication>

bool offerChangedKey(QWidget *parent, const QString &address, QString *acceptedMac)
{
    // The refused identity first: the box's own event loop may see other log-ins.
    const QString shownKey = DeviceSession::lastRefusedIdentity().fingerprint;
    const int choice = CMessageBox::critical(parent, QCoreApplication::translate("LoginDlg", "Error"),
                                             keyChangedText(address),
                                             QCoreApplication::translate("LoginDlg", "OK"),
                                             QCoreApplication::translate("LoginDlg", "Accept the new key"));
    // Any answer but 1, the second button given, returns false with nothing pinned.
    if (choice != 1)
        return false;
    proto::Endpoint device;
    DeviceIdentity identity;
    QString error;
    // A parse failure and a pinning failure both end in the same error box and return false.
    // acceptedMac is left untouched then.
    if (!proto::Endpoint::parse(address.toStdString(), 34567, &device)
        || !acceptDeviceKey(device, NET_COMMON_READ_TIMEOUT_MS, &identity, &error, shownKey)) {
        CMessageBox::critical(parent, QCoreApplication::translate("LoginDlg", "Error"),
                              QCoreApplication::translate("LoginDlg", "The new key could not be accepted: %1")
                                  .arg(error),
                              QCoreApplication::translate("LoginDlg", "OK"));
        return false;
    }
    if (acceptedMac)
        *acceptedMac = identity.mac;
    return true;
}
