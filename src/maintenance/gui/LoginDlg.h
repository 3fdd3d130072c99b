#pragma once
// The log-in dialog. In add mode (the default) OK resolves the address, logs in and reads the
// device's network configuration, staying open when that fails. In log-in mode it only asks new
// credentials for a device already listed; the caller logs in.
#include "devices/records/DeviceRecords.h"
#include "widgets/Dialog.h"

class QCheckBox;
class QLineEdit;
class QVBoxLayout;

class LoginDlg : public Dialog {
    Q_OBJECT
public:
    explicit LoginDlg(QWidget *parent = nullptr);

    void setLoginMode(bool loginMode);
    // Copies record into the dialog and shows its address, port, user name and password.
    void setDevInfo(const DEV_INFO &record);
    const DEV_INFO &devInfo() const { return devInfoCopy; }

    QLineEdit *ipEdit() const { return m_ipEdit; }
    QLineEdit *portEdit() const { return m_portEdit; }
    QLineEdit *userEdit() const { return m_userEdit; }
    QLineEdit *passwordEdit() const { return m_passwordEdit; }
    // A check box under the credentials (unticked), for a choice the caller reads after exec().
    QCheckBox *addOption(const QString &text, const QString &objectName);

public slots:
    void OnClickedOk();
    void onClick();

private:
    bool acceptChangedKey();
    bool takeCredentials();
    bool takeAddressAndPort();
    void refuse(const QString &message);

    QLineEdit *m_ipEdit;
    QLineEdit *m_portEdit;
    QLineEdit *m_userEdit;
    QLineEdit *m_passwordEdit;
    QVBoxLayout *m_layout;
    bool m_loginMode = false;
    DEV_INFO devInfoCopy{};
    QString m_password;
};
