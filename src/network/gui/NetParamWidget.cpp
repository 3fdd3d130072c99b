/*
 * Shows one device's network settings and acts on them. showDevice copies the incoming record into
 * the panel's own m_device and fills the form. Each button then takes one of two paths, chosen by
 * m_onvif. For the panel's own devices, Modify writes in one synchronous call and Advance opens
 * CAdvanceDlg. For a logged-in ONVIF row, both buttons run their device calls through m_calls,
 * whose completion callbacks come back to this widget. m_ownLoginId remembers a session that
 * Advance opened, so releaseOwnLogin can end it when another record replaces it or when the panel
 * is destroyed.
 */
#include "network/gui/NetParamWidget.h"

#include "base/Ipv4Address.h"
#include "base/LocalText.h"
#include "devices/DeviceKind.h"
#include "devices/sdk/DeviceSdk.h"
#include "devices/session/LoginLogout.h"
#include "devices/session/LoginMessages.h"
#include "network/NetRecordWrite.h"
#include "network/addressing/AddressProposal.h"
#include "network/addressing/PcInterface.h"
#include "network/gui/CAdvanceDlg.h"
#include "network/gui/OnvifAdvanceDlg.h"
#include "network/gui/OnvifDeviceView.h"
#include "network/qr/QrCodeImage.h"
#include "widgets/CMessageBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Passed to SdkReboot as its timeout in restartAfterSave.
constexpr int kRebootTimeoutMs = 4000;

// Translates under the same "netParamWidget" context that QT_TRANSLATE_NOOP marks the captions
// with in buildForm, so the marked source strings are found at run time.
QString formText(const char *source)
{
    return QCoreApplication::translate("netParamWidget", source);
}

}   // namespace

NetParamWidget::NetParamWidget(QWidget *parent)
    : QWidget(parent), m_device(std::make_unique<DEV_INFO>())
{
    buildForm();
    MacAddressLine->setReadOnly(true);
    CloudIDLine->setReadOnly(true);
    softVersionLine->setReadOnly(true);
    dateLine->setReadOnly(true);
    // Modify and Advance stay off until showDevice has filled m_device with a real record, since
    // both act on that record.
    ModifyINetButton->setEnabled(false);
    AdvanceButton->setEnabled(false);
    connect(AdminPswLine, &QLineEdit::textChanged, this, &NetParamWidget::InputChanged);
    // Wires each on_<objectName>_clicked slot to the button carrying that object name from
    // buildForm, so renaming a button's object name silently disconnects its slot.
    QMetaObject::connectSlotsByName(this);
}

NetParamWidget::~NetParamWidget()
{
    // Passing 0 keeps no handle, because a positive m_ownLoginId never equals 0. A session that
    // Advance opened, and that the record still holds, is therefore logged out here.
    releaseOwnLogin(0);
}

// The form is fixed at 300 px wide. Grid column 0 holds the labels and column 1 the edits, with
// the SameToPC button on row 3 and Modify/Advance on row 10. The QR label and the ONVIF view sit
// below the grid.
void NetParamWidget::buildForm()
{
    setObjectName(QStringLiteral("netParamWidget"));
    setWindowTitle(QCoreApplication::translate("netParamWidget", "Form"));
    setMinimumWidth(300);
    setMaximumWidth(300);
    resize(300, 481);

    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(8, 8, 8, 0);
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    outer->addLayout(grid);

    auto addLabel = [&](int row, const char *name, const char *caption) {
        auto *label = new QLabel(formText(caption), this);
        label->setObjectName(QLatin1String(name));
        grid->addWidget(label, row, 0);
    };
    auto addLine = [&](int row, const char *name) {
        auto *line = new QLineEdit(this);
        line->setObjectName(QLatin1String(name));
        grid->addWidget(line, row, 1);
        return line;
    };
    auto addButton = [&](const char *name, const char *caption) {
        auto *button = new QPushButton(formText(caption), this);
        button->setObjectName(QLatin1String(name));
        return button;
    };

    addLabel(0, "label", QT_TRANSLATE_NOOP("netParamWidget", "IP Address："));
    IpAddressLine = addLine(0, "IpAddressLine");
    IpAddressLine->setMinimumWidth(140);
    addLabel(1, "label_2", QT_TRANSLATE_NOOP("netParamWidget", "Subnet Mask："));
    SubMaskLine = addLine(1, "SubMaskLine");
    addLabel(2, "label_3", QT_TRANSLATE_NOOP("netParamWidget", "Gateway："));
    GatewayLine = addLine(2, "GatewayLine");
    SamePcButton = addButton("SamePcButton", QT_TRANSLATE_NOOP("netParamWidget", "SameToPC"));
    grid->addWidget(SamePcButton, 3, 1);
    addLabel(4, "label_5", QT_TRANSLATE_NOOP("netParamWidget", "HTTPPort："));
    HttpPortLine = addLine(4, "HttpPortLine");
    addLabel(5, "label_6", QT_TRANSLATE_NOOP("netParamWidget", "TCPPort："));
    TcpPortLine = addLine(5, "TcpPortLine");
    addLabel(6, "label_4", QT_TRANSLATE_NOOP("netParamWidget", "MAC Address："));
    MacAddressLine = addLine(6, "MacAddressLine");
    addLabel(7, "label_7", QT_TRANSLATE_NOOP("netParamWidget", "CloudID："));
    CloudIDLine = addLine(7, "CloudIDLine");
    addLabel(8, "label_8", QT_TRANSLATE_NOOP("netParamWidget", "Version："));
    softVersionLine = addLine(8, "softVersionLine");
    addLabel(9, "label_9", QT_TRANSLATE_NOOP("netParamWidget", "Date："));
    dateLine = addLine(9, "dateLine");

    auto *buttons = new QHBoxLayout;
    ModifyINetButton = addButton("ModifyINetButton", QT_TRANSLATE_NOOP("netParamWidget", "Modify"));
    AdvanceButton = addButton("AdvanceButton", QT_TRANSLATE_NOOP("netParamWidget", "Advance"));
    buttons->addWidget(ModifyINetButton);
    buttons->addWidget(AdvanceButton);
    grid->addLayout(buttons, 10, 1);

    addLabel(11, "label_10", QT_TRANSLATE_NOOP("netParamWidget", "adminPsw："));
    AdminPswLine = addLine(11, "AdminPswLine");
    AdminPswLine->setEchoMode(QLineEdit::Password);

    // The QR label is centred between two expanding spacers. The ONVIF view below it takes its
    // place: showDevice shows one and hides the other.
    auto *qrRow = new QHBoxLayout;
    qrRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    QR_Label = new QLabel(this);
    QR_Label->setObjectName(QStringLiteral("QR_Label"));
    qrRow->addWidget(QR_Label);
    qrRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    outer->addLayout(qrRow);
    onvifView = new OnvifDeviceView(this);
    outer->addWidget(onvifView);
}

// Fills the whole widget with a light grey before the base class paints.
void NetParamWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setBrush(QColor(220, 220, 220));
    painter.setPen(QColor(220, 220, 220));
    painter.drawRect(rect());
    QWidget::paintEvent(event);
}

void NetParamWidget::RecvDevInfoSlots(DEV_INFO &devinfo)
{
    // Unlike RecvLoginInfo, a selected device also gets its QR code redrawn. A login update leaves
    // the label as it was.
    showDevice(devinfo);
    drawQrCode();
}

void NetParamWidget::RecvLoginInfo(DEV_INFO &devinfo)
{
    showDevice(devinfo);
}

void NetParamWidget::InputChanged(QString text)
{
    emit sendpasswordSignal(text);
}

// Replaces the panel's copy whole; a session Advance opened for the previous copy is logged out
// (other handles in it belong to the device table).
void NetParamWidget::showDevice(const DEV_INFO &devinfo)
{
    // Must run before the copy, because it compares against the previous record's handle. Passing
    // the incoming handle keeps the session when the new record carries the same one.
    releaseOwnLogin(devinfo.lLoginID);
    *m_device = devinfo;
    const NET_COMMON_CONFIG &net = m_device->NetCommon;
    MacAddressLine->setText(fromLocalText(net.Mac));
    CloudIDLine->setText(fromLocalText(m_device->szCloudID));
    TcpPortLine->setText(QString::number(net.TCPPort));
    HttpPortLine->setText(QString::number(net.HttpPort));
    IpAddressLine->setText(ipv4Text(net.HostIP));
    SubMaskLine->setText(ipv4Text(net.Submask));
    GatewayLine->setText(ipv4Text(net.Gateway));
    ModifyINetButton->setEnabled(true);
    AdvanceButton->setEnabled(true);
    // An empty version string means no device information was read, so the version, its tooltip
    // and the date are all cleared.
    if (m_device->DeviceInfo.SoftwareVersion[0] != '\0') {
        // A version is longer than its field: shown from its start, whole in the tooltip.
        softVersionLine->setText(fromLocalText(m_device->DeviceInfo.SoftwareVersion));
        softVersionLine->setCursorPosition(0);
        softVersionLine->setToolTip(softVersionLine->text());
        dateLine->setText(BuildDateText(m_device->DeviceInfo.BuildTime));
    } else {
        softVersionLine->clear();
        softVersionLine->setToolTip(QString());
        dateLine->clear();
    }
    // An ONVIF device: Modify writes its address, mask and gateway over ONVIF; its streams,
    // snapshot and clock take the QR code's place.
    m_onvif = m_rows ? onvifRowOf(*m_rows, devinfo.nIndex) : nullptr;
    // An ONVIF row that is not logged in is handled like one of the panel's own devices.
    if (m_onvif && !m_onvif->loggedIn())
        m_onvif = nullptr;
    // For ONVIF the port fields are read-only. HTTP shows the ONVIF address's port, and TCP and
    // the date are left empty.
    for (QLineEdit *port : {HttpPortLine, TcpPortLine})
        port->setReadOnly(bool(m_onvif));
    if (m_onvif) {
        HttpPortLine->setText(QString::number(m_onvif->address().port));
        TcpPortLine->clear();
        dateLine->clear();
    }
    QR_Label->setVisible(!m_onvif);
    onvifView->showDevice(m_onvif);
}

// A device without a cloud ID (or one that cannot be encoded) gets no picture and says so: the
// previous device's code must never stand beside this one.
void NetParamWidget::drawQrCode()
{
    const QImage image = cloudIdQrImage(fieldText(m_device->szCloudID));
    if (image.isNull())
        QR_Label->setText(tr("No cloud ID"));
    else
        QR_Label->setPixmap(QPixmap::fromImage(image));
}

// Modify for the panel's own devices builds the working record from the form fields, the typed
// password and the PC's hardware address. It rejects a gateway outside the record's subnet, then
// writes without logging in.
void NetParamWidget::on_ModifyINetButton_clicked()
{
    if (m_onvif) {
        modifyOnvifAddress();
        return;
    }
    const QByteArray password = AdminPswLine->text().toLocal8Bit();
    // A password too long for the record's field is refused before anything is built or sent.
    if (!passwordFitsNetRecord(password)) {
        CMessageBox::information(this, tr("Prompt"), tr(kPasswordTooLongText));
        return;
    }
    // When no PC interface is found, an empty hardware address is passed in.
    const std::optional<PcInterface> pc = pcInterface();
    const NET_COMMON_CONFIG working = modifiedNetRecord(
        m_device->NetCommon,
        {IpAddressLine->text(), SubMaskLine->text(), GatewayLine->text(), HttpPortLine->text(),
         TcpPortLine->text()},
        password, pc ? pc->hardwareAddress.toLatin1() : QByteArray());

    if (!recordGatewayInSubnet(working)) {
        CMessageBox::information(this, tr("Prompt"), tr("Set Gateway Failed"));
        return;
    }

    // The write blocks the user-interface thread, so the wait cursor covers it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int result = writeNetRecordWithoutLogin(working);
    QApplication::restoreOverrideCursor();
    switch (result) {
    // Results 0 and 1 are both treated as success.
    case 0:
    case 1:
        CMessageBox::information(this, tr("Prompt"), tr("Save Success"));
        // The record keeps no session after the write. m_ownLoginId stays set but no longer equals
        // lLoginID, so releaseOwnLogin will not log the same handle out a second time.
        deviceSdk().SdkLogout(m_device->lLoginID);
        m_device->lLoginID = 0;
        apply(working);
        break;
    case SDK_SAVED_RESTART_NEEDED:
        // The question returns 0 for its first button, "Yes". Answering "No" leaves m_device
        // unchanged even though the device saved the settings.
        if (CMessageBox::question(this, tr("Prompt"),
                                  tr("Save successful, and will work after restart?"), tr("Yes"),
                                  tr("No"))
            == 0)
            restartAfterSave(working);
        break;
    case SDK_TIMEOUT:
        CMessageBox::information(this, tr("Prompt"), tr("Set Config Timeout"));
        break;
    default:
        CMessageBox::information(this, tr("Prompt"), tr("Set Config Fail"));
        break;
    }
}

void NetParamWidget::modifyOnvifAddress()
{
    Ipv4Word address = 0, mask = 0, gateway = 0;
    // A value that does not parse, a mask that is not a subnet mask, or an address that is not a
    // host address within that mask all give the general failure. A gateway outside the subnet
    // gets its own message.
    if (!parseIpv4(IpAddressLine->text(), &address) || !parseIpv4(SubMaskLine->text(), &mask)
        || !parseIpv4(GatewayLine->text(), &gateway) || !isSubnetMask(mask) || !isHostAddress(address, mask)) {
        CMessageBox::information(this, tr("Prompt"), tr("Set Config Fail"));
        return;
    }
    if (!gatewayInSubnet(address, mask, gateway)) {
        CMessageBox::information(this, tr("Prompt"), tr("Set Gateway Failed"));
        return;
    }
    // The device and row are copied now because the write finishes later, when m_onvif and
    // m_device may already show another device.
    const std::shared_ptr<OnvifRow> device = m_onvif;
    const int row = m_device->nIndex;
    ModifyINetButton->setEnabled(false);
    struct Written {
        int result = 0;
        bool restartNeeded = false;
    };
    // The first callable runs off the user-interface thread and captures only values. The second
    // runs back on this widget and turns Modify on again.
    m_calls.run<Written>(
        [device, address, mask, gateway] {
            Written written;
            written.result = writeOnvifAddress(*device, address, mask, gateway, &written.restartNeeded);
            return written;
        },
        [this, row, device](const Written &written) {
            ModifyINetButton->setEnabled(true);
            showOnvifAddressWritten(row, device, written.result, written.restartNeeded);
        });
}

void NetParamWidget::showOnvifAddressWritten(int row, const std::shared_ptr<OnvifRow> &device, int result,
                                             bool restartNeeded)
{
    // A result of 0 or less is a failure, reported from the device's last error. The panel and the
    // table are then left untouched.
    if (result <= 0) {
        CMessageBox::information(this, tr("Prompt"), onvifResultText(device->state().lastError, "NetParamWidget"));
        return;
    }
    // The row's record follows the device (its list may have been searched again meanwhile).
    DEV_INFO record = device->record();
    // The table row is updated only if it still holds this same device object. Otherwise the row
    // now belongs to another search result.
    if (m_rows && m_rows->records().onvif(row) == device) {
        storeOnvifRecord(*m_rows, row, *device);
        m_rows->copyRowRecord(row, &record);
    }
    // The panel's record and view change only if this device is still the one shown.
    if (device == m_onvif) {
        *m_device = record;
        onvifView->showDevice(device);   // its stream addresses name the new address
    }
    if (!restartNeeded) {
        CMessageBox::information(this, tr("Prompt"), tr("Save Success"));
        // The signal is sent with the new record even when the panel has moved on to another
        // device.
        emit sendUpdateDataSingal(record);
        return;
    }
    if (CMessageBox::question(this, tr("Prompt"), tr("Save successful, and will work after restart?"), tr("Yes"),
                              tr("No"))
        == 0)
        m_calls.run<int>([device] { return rebootOnvifDevice(*device); }, [](int) {});
}

// The device keeps its present address and port until it restarts, so a log-in for the
// restart goes there; after it the device comes back with the new settings.
void NetParamWidget::restartAfterSave(const NET_COMMON_CONFIG &working)
{
    DeviceSdk &sdk = deviceSdk();
    // With no session, logs in using the typed password. On failure the handle is zeroed, the
    // error is shown and apply is skipped, so the panel keeps the old settings.
    if (m_device->lLoginID <= 0) {
        copyField(m_device->szPassword, AdminPswLine->text().toLocal8Bit());
        int error = 0;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        loginDevice(*m_device, &error);
        QApplication::restoreOverrideCursor();
        if (m_device->lLoginID < 1) {
            m_device->lLoginID = 0;
            CMessageBox::critical(this, tr("Prompt"), loginErrorText(error, "NetParamWidget"));
            return;
        }
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    sdk.SdkReboot(m_device->lLoginID, 0, kRebootTimeoutMs);
    // This login is not recorded in m_ownLoginId because it is ended here.
    sdk.SdkLogout(m_device->lLoginID);   // the restart ends the session; free its handle
    QApplication::restoreOverrideCursor();
    m_device->lLoginID = 0;
    apply(working);
}

// Copies the written settings into the record. It also sets szIP and nPort from the new host
// address and TCP port, so the record sent out names the new address.
void NetParamWidget::apply(const NET_COMMON_CONFIG &working)
{
    m_device->NetCommon = working;
    copyField(m_device->szIP, ipv4Text(working.HostIP).toLatin1());
    m_device->nPort = working.TCPPort;
    emit sendUpdateDataSingal(*m_device);
}

// Only fills the three address fields. Nothing reaches the device until Modify.
void NetParamWidget::on_SamePcButton_clicked()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const AddressProposal proposal = proposeAddressForPc();
    QApplication::restoreOverrideCursor();
    // Any status other than Proposed shows the message that proposalFailureSource picks for that
    // status.
    if (proposal.status != AddressProposal::Proposed) {
        CMessageBox::information(this, tr("Prompt"),
                                 tr(proposalFailureSource(proposal.status)));
        return;
    }
    SubMaskLine->setText(proposal.netmask);
    IpAddressLine->setText(proposal.address);
    GatewayLine->setText(proposal.gateway);
}

// The Advance button: logs in (or checks the password of the session the panel holds) and opens
// the advanced settings of the device shown.
void NetParamWidget::on_AdvanceButton_clicked()
{
    if (m_onvif) {
        advanceOnvif();
        return;
    }
    CAdvanceDlg dialog;
    // A held session is reused without a new login, but only if the typed password matches the
    // stored one.
    if (m_device->lLoginID > 0) {
        if (AdminPswLine->text() != fromLocalText(m_device->szPassword)) {
            CMessageBox::critical(this, tr("Prompt"), tr("Admin Password is error"));
            return;
        }
    } else {
        copyField(m_device->szPassword, toLocalText(AdminPswLine->text()));
        int error = 0;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // A failed loginDevice counts as handle 0.
        const int handle = loginDevice(*m_device, &error) ? m_device->lLoginID : 0;
        QApplication::restoreOverrideCursor();
        if (handle < 1) {
            m_device->lLoginID = 0;
            CMessageBox::critical(this, tr("Prompt"), loginErrorText(error, "NetParamWidget"));
            return;
        }
        m_device->lLoginID = handle;
        // Remembered so releaseOwnLogin can end this session when the panel shows another record
        // or is destroyed.
        m_ownLoginId = handle;
    }
    dialog.setDevInfo(*m_device);
    dialog.setDeviceTable(m_rows);
    // The dialog opens only if its settings load. A reboot is still checked either way.
    if (dialog.loadConfig())
        dialog.exec();
    if (dialog.rebooted()) {
        // The restart ended the session: free its handle, as Modify's restart does.
        deviceSdk().SdkLogout(m_device->lLoginID);
        m_device->lLoginID = 0;
        m_ownLoginId = 0;
    }
}

// The ONVIF device's settings are read in the background; the dialog opens once they are in.
void NetParamWidget::advanceOnvif()
{
    // The device is copied so the callback can tell whether the selection changed while the read
    // ran.
    const std::shared_ptr<OnvifRow> device = m_onvif;
    struct Read {
        int result = 0;
        OnvifAdvanced settings;
    };
    AdvanceButton->setEnabled(false);
    m_calls.run<Read>(
        [device] {
            Read read;
            read.result = readOnvifAdvanced(*device, &read.settings);
            return read;
        },
        [this, device](const Read &read) {
            AdvanceButton->setEnabled(true);
            // A failed read is reported even if another device has been selected since.
            if (read.result <= 0) {
                CMessageBox::critical(this, tr("Prompt"), onvifResultText(device->state().lastError, "NetParamWidget"));
                return;
            }
            if (device != m_onvif)
                return;   // another device was selected meanwhile
            OnvifAdvanceDlg dialog(device, read.settings, this);
            // Sent before exec because exec blocks until the dialog closes. The pointer names a
            // local dialog and is valid only while it is open.
            emit onvifAdvanceOpened(&dialog);
            dialog.exec();
        });
}

void NetParamWidget::releaseOwnLogin(int keptHandle)
{
    // Example: if Advance logged in with handle 5 and the next record also carries 5, the session
    // is kept. If the next record carries 0, handle 5 is logged out. If Modify had already zeroed
    // the record's handle, nothing is logged out. m_ownLoginId is cleared in all cases.
    if (m_ownLoginId > 0 && m_ownLoginId == m_device->lLoginID && m_ownLoginId != keptHandle)
        deviceSdk().SdkLogout(m_ownLoginId);
    m_ownLoginId = 0;
}
