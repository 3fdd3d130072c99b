/*
 * Builds the log-in dialog and turns what is typed into its DEV_INFO record. OnClickedOk calls
 * accept() only after its checks pass. In log-in mode those checks are the credentials alone.
 * Otherwise it also checks the address and port, logs in, offers to accept a changed device key
 * and retries once, then reads the network configuration into the record. A failed check shows a
 * box and leaves the dialog open.
 */
#include "maintenance/gui/LoginDlg.h"

#include "base/LocalText.h"
#include "devices/sdk/DeviceSdk.h"
#include "devices/session/LoginLogout.h"
#include "devices/session/LoginMessages.h"
#include "devices/gui/ChangedKeyPrompt.h"
#include "widgets/CMessageBox.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// A dotted IPv4 address of four numbers from 0 to 255: 250–255 through 25[0-5], 200–249 through
// 2[0-4]\d, and 0–199 through [01]?\d\d?. The validator rejects typing that cannot become a match.
const char IP_PATTERN[] =
    R"(((2[0-4]\d|25[0-5]|[01]?\d\d?)\.){3}(2[0-4]\d|25[0-5]|[01]?\d\d?))";

// The first IPv4 address the system resolver gives for host, or host itself when it gives none.
// An address is taken as it is: asking the resolver would make it look the name of the address
// up, a query to the name server for nothing.
QString resolvedAddress(const QString &host)
{
    const QHostAddress literal(host);
    if (literal.protocol() == QAbstractSocket::IPv4Protocol)
        return literal.toString();
    // QHostInfo::fromName blocks until the resolver answers, so a slow lookup holds up the dialog.
    const QHostInfo info = QHostInfo::fromName(host);
    for (const QHostAddress &address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    }
    // No IPv4 answer, from a failed lookup or an IPv6-only one: the typed text goes on unchanged,
    // and the length check in takeAddressAndPort still applies to it.
    return host;
}

}   // namespace

LoginDlg::LoginDlg(QWidget *parent)
    : Dialog(parent, tr("Login"))
{
    auto *content = new QFrame(this);
    // m_layout is kept so that addOption can insert check boxes above the button row, which is
    // added last.
    auto *layout = m_layout = new QVBoxLayout(content);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(30, 10, 30, 10);
    grid->setSpacing(10);
    const QString labels[] = {tr("IP Address"), tr("Port"), tr("User Name"), tr("Password")};
    // Pointers to the four members, in the order of labels, so the loop creates each edit straight
    // into its member; the two arrays and the count 4 must stay in step.
    QLineEdit **edits[] = {&m_ipEdit, &m_portEdit, &m_userEdit, &m_passwordEdit};
    for (int row = 0; row < 4; ++row) {
        grid->addWidget(new QLabel(labels[row], content), row, 0);
        *edits[row] = new QLineEdit(content);
        grid->addWidget(*edits[row], row, 1);
    }
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_ipEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(IP_PATTERN)), this));
    m_ipEdit->setText(QStringLiteral("192.168.1.10"));
    m_portEdit->setText(QStringLiteral("34567"));
    m_userEdit->setText(QStringLiteral("admin"));
    layout->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(tr("OK"), content);
    auto *cancel = new QPushButton(tr("Cancel"), content);
    ok->setObjectName(QStringLiteral("okButton"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    ok->setMaximumWidth(75);
    cancel->setMaximumWidth(75);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    addContent(content);
    connect(ok, &QPushButton::clicked, this, &LoginDlg::OnClickedOk);
    // Cancel only rejects, leaving devInfoCopy as it was.
    connect(cancel, &QPushButton::clicked, this, &LoginDlg::onClick);
    resize(300, 128);
}

QCheckBox *LoginDlg::addOption(const QString &text, const QString &objectName)
{
    auto *option = new QCheckBox(text, this);
    option->setObjectName(objectName);
    // count() - 1 is the index of the button row, so each option goes just above the buttons,
    // below the grid and below any option added before it.
    m_layout->insertWidget(m_layout->count() - 1, option, 0, Qt::AlignHCenter);
    adjustSize();
    return option;
}

void LoginDlg::setLoginMode(bool loginMode)
{
    m_loginMode = loginMode;
}

void LoginDlg::setDevInfo(const DEV_INFO &record)
{
    // Kept whole, so the fields that have no edit here pass through to devInfo() unchanged.
    devInfoCopy = record;
    m_ipEdit->setText(fromLocalText(record.szIP, sizeof record.szIP));
    m_portEdit->setText(QString::number(uint32_t(record.nPort)));
    m_userEdit->setText(fromLocalText(record.szUserName, sizeof record.szUserName));
    m_passwordEdit->setText(fromLocalText(record.szPassword, sizeof record.szPassword));
}

void LoginDlg::refuse(const QString &message)
{
    CMessageBox::warning(this, tr("Prompt"), message, tr("OK"));
}

// User name and password into the dialog's record; false (after saying why) when one does not
// fit its field.
bool LoginDlg::takeCredentials()
{
    const QByteArray user = toLocalText(m_userEdit->text());
    m_password = m_passwordEdit->text();
    const QByteArray password = toLocalText(m_password);
    // The limits apply to the encoded bytes, one short of each field to leave room for the
    // terminator: a field of n bytes takes at most n - 1. A character that encodes to several
    // bytes counts several times.
    if (user.size() >= qsizetype(sizeof devInfoCopy.szUserName)) {
        refuse(tr("The user name may have at most %1 characters.")
                   .arg(sizeof devInfoCopy.szUserName - 1));
        return false;
    }
    if (password.size() >= qsizetype(sizeof devInfoCopy.szPassword)) {
        refuse(tr("The password may have at most %1 characters.")
                   .arg(sizeof devInfoCopy.szPassword - 1));
        return false;
    }
    // Neither is copied until both checks pass, so a refusal leaves the record's credentials
    // unchanged.
    copyField(devInfoCopy.szUserName, user);
    copyField(devInfoCopy.szPassword, password);
    return true;
}

bool LoginDlg::takeAddressAndPort()
{
    // Resolved before the check, so the limit applies to the address the name turned into, not to
    // the typed text.
    const QByteArray address = toLocalText(resolvedAddress(m_ipEdit->text()));
    if (address.size() >= qsizetype(sizeof devInfoCopy.szIP)) {
        refuse(tr("The address may have at most %1 characters.").arg(sizeof devInfoCopy.szIP - 1));
        return false;
    }
    bool isNumber = false;
    const uint port = m_portEdit->text().toUInt(&isNumber);
    // Text that is not a number, including empty text, is not refused; the port stored is then 0.
    if (isNumber && port > 65535) {
        refuse(tr("The port must be a number from 0 to 65535."));
        return false;
    }
    copyField(devInfoCopy.szIP, address);
    devInfoCopy.nPort = isNumber ? int32_t(port) : 0;
    return true;
}

void LoginDlg::OnClickedOk()
{
    // The caller logs in with the new credentials, so the address and port stay as setDevInfo set
    // them.
    if (m_loginMode) {
        if (takeCredentials())
            accept();
        return;
    }
    // Address first: when the credentials are then refused, the new address and port are already
    // in the record.
    if (!takeAddressAndPort() || !takeCredentials())
        return;
    int error = 0;
    bool loggedIn = loginDevice(devInfoCopy, &error);
    // A changed key is the only error that gets a second try, and only once.
    if (!loggedIn && error == SDK_LOGIN_KEY_CHANGED) {
        // Declined, or not accepted: the box that said so was shown already.
        if (!acceptChangedKey())
            return;
        loggedIn = loginDevice(devInfoCopy, &error);
    }
    if (!loggedIn) {
        const QString address = QStringLiteral("%1:%2").arg(QString::fromLocal8Bit(devInfoCopy.szIP)).arg(devInfoCopy.nPort);
        CMessageBox::critical(this, tr("Error"),
                              loginRefusalText(error, address, "LoginDlg", LoginTextStyle::Dialog), tr("OK"));
        return;
    }
    int bytesReturned = 0;
    // Fills the record's NetCommon from the device. Its return value does not decide the outcome:
    // the dialog is accepted either way.
    deviceSdk().SdkReadConfig(devInfoCopy.lLoginID, CMD_NET_COMMON, -1, &devInfoCopy.NetCommon,
                              NET_COMMON_LOGIN_READ_SIZE, &bytesReturned,
                              NET_COMMON_READ_TIMEOUT_MS);
    accept();
}

// The device's key is not the one pinned for it: says so and offers to accept the new key.
// True when the user accepted it and it is pinned now.
bool LoginDlg::acceptChangedKey()
{
    QString acceptedMac;
    if (!offerChangedKey(this, QStringLiteral("%1:%2").arg(QString::fromLocal8Bit(devInfoCopy.szIP)).arg(devInfoCopy.nPort),
                         &acceptedMac))
        return false;
    // Another device answered at the address and was accepted: from now on this is that device.
    copyField(devInfoCopy.NetCommon.Mac, acceptedMac.toLatin1());
    return true;
}

void LoginDlg::onClick()
{
    reject();
}
