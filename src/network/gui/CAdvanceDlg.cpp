/*
 * Edits a logged-in device's advanced network settings. loadConfig reads the DNS, mobile port,
 * DDNS and ability records into an AdvancedSettings and shows only the groups the device offers.
 * takeForm checks the fields and stores them back into those same records. onClickedSave then
 * writes them to the device, and onClickedApplyToTicked copies them to the ticked rows of the
 * device table. The DDNS form shows one provider entry at a time, so its fields are stored before
 * another type is shown. setDevInfo must come before loadConfig, which takes the login id from it.
 */
#include "network/gui/CAdvanceDlg.h"

#include "base/LocalText.h"
#include "network/gui/SysNetWifiDlg.h"
#include "network/settings/AdvancedRecords.h"
#include "network/settings/DdnsRegistration.h"
#include "network/settings/PcDnsServers.h"
#include "network/settings/SettingsChecks.h"
#include "network/settings/SettingsCopy.h"
#include "network/settings/SettingsValues.h"
#include "ui_AdvanceDlg.h"
#include "widgets/CMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Shows why a value cannot be written and puts the cursor in its field; false when there is a
// problem, so that the caller stops before anything is written.
bool acceptable(QWidget *parent, QLineEdit *field, const QString &problem)
{
    if (problem.isEmpty())
        return true;
    CMessageBox::information(parent, QCoreApplication::translate("CAdvanceDlg", "Prompt"), problem);
    field->setFocus();
    return false;
}

}   // namespace

// m_settings starts as AdvancedSettings(0), so showCopyGroup and the handlers have an object to
// ask for abilities before loadConfig replaces it.
CAdvanceDlg::CAdvanceDlg(QWidget *parent)
    : Dialog(parent, tr("Advance")),
      ui(std::make_unique<Ui::AdvanceDlg>()),
      m_devInfo(std::make_unique<DEV_INFO>()),
      m_settings(std::make_unique<AdvancedSettings>(0))
{
    auto *content = new QFrame(this);
    ui->setupUi(content);
    buildCopyGroup(content);
    addContent(content);
    resize(283, 506 + 30);   // the form below the 30-pixel title bar

    // The online state is the device's report: shown, never edited.
    ui->IsOnlineCheck->setAttribute(Qt::WA_TransparentForMouseEvents);
    // With the transparent attribute, neither the mouse nor the keyboard can toggle the box.
    ui->IsOnlineCheck->setFocusPolicy(Qt::NoFocus);
    // The zero entry serves only for sizeof. Each limit is one less than the array size, the same
    // bound storeDdnsFields checks.
    const CONFIG_DDNS_ENTRY entry{};
    ui->DomainLine->setMaxLength(int(sizeof entry.szDomain) - 1);
    ui->DDNSNameLine->setMaxLength(int(sizeof entry.szUserName) - 1);
    ui->PasswordLine->setMaxLength(int(sizeof entry.szPassword) - 1);
    ui->ServerNameLine->setMaxLength(int(sizeof entry.szServerName) - 1);

    connect(ui->CancelAdButton, &QPushButton::clicked, this, &CAdvanceDlg::onClickedCancel);
    connect(ui->SaveButton, &QPushButton::clicked, this, &CAdvanceDlg::onClickedSave);
    connect(ui->SettingsButton, &QPushButton::clicked, this, &CAdvanceDlg::onClickedSettings);
    connect(ui->RegsiterButton, &QPushButton::clicked, this, &CAdvanceDlg::onClickedRegsiter);
    connect(ui->SamePCButton, &QPushButton::clicked, this, &CAdvanceDlg::onClickedSamePc);
    connect(ui->DDNSEnableCheck, &QCheckBox::stateChanged, this, &CAdvanceDlg::onDDNSEnableCheck);
    // activated is emitted only on a user's choice, so the setCurrentIndex calls in loadConfig and
    // onDDNSTypeComboActivated do not re-enter the handler.
    connect(ui->DDNSTypeCombo, qOverload<int>(&QComboBox::activated), this,
            &CAdvanceDlg::onDDNSTypeComboActivated);
}

CAdvanceDlg::~CAdvanceDlg() = default;

void CAdvanceDlg::setDevInfo(const DEV_INFO &devinfo)
{
    *m_devInfo = devinfo;
}

void CAdvanceDlg::setDeviceTable(DeviceTable *rows)
{
    m_rows = rows;
    // May run before or after loadConfig; showCopyGroup reads whatever abilities are current.
    showCopyGroup();
}

// Above Save and Cancel: which groups to copy, and the button that copies them.
void CAdvanceDlg::buildCopyGroup(QFrame *content)
{
    m_copyGroup = new QGroupBox(tr("Apply to ticked devices"), content);
    m_copyGroup->setObjectName(QStringLiteral("groupCopy"));
    auto *rows = new QVBoxLayout(m_copyGroup);
    auto *row = new QHBoxLayout;
    auto *buttonRow = new QHBoxLayout;
    rows->addLayout(row);
    rows->addLayout(buttonRow);
    m_copyDns = new QCheckBox(tr("DNS"), m_copyGroup);
    m_copyDns->setObjectName(QStringLiteral("CopyDnsCheck"));
    m_copyMobilePort = new QCheckBox(tr("Mobile port"), m_copyGroup);
    m_copyMobilePort->setObjectName(QStringLiteral("CopyMobilePortCheck"));
    m_copyDdns = new QCheckBox(tr("DDNS"), m_copyGroup);
    m_copyDdns->setObjectName(QStringLiteral("CopyDdnsCheck"));
    m_applyToTicked = new QPushButton(tr("Apply"), m_copyGroup);
    m_applyToTicked->setObjectName(QStringLiteral("ApplyToTickedButton"));
    row->addWidget(m_copyDns);
    row->addWidget(m_copyMobilePort);
    row->addWidget(m_copyDdns);
    row->addStretch();
    buttonRow->addStretch();
    buttonRow->addWidget(m_applyToTicked);
    auto *layout = static_cast<QVBoxLayout *>(content->layout());
    // The static_cast requires the form's top layout from setupUi to be a QVBoxLayout.
    layout->insertWidget(layout->count() - 1, m_copyGroup);   // before the button row
    connect(m_applyToTicked, &QPushButton::clicked, this, &CAdvanceDlg::onClickedApplyToTicked);
    // Stays hidden until showCopyGroup sees both a device table and an offered group.
    m_copyGroup->setVisible(false);
}

// Only groups the device shown offers can be copied (their values come from its form).
void CAdvanceDlg::showCopyGroup()
{
    const DeviceAbilities &abilities = m_settings->abilities();
    m_copyDns->setVisible(abilities.dns);
    m_copyMobilePort->setVisible(abilities.mobilePort);
    m_copyDdns->setVisible(abilities.ddns);
    // Without a device table the whole group stays hidden, whatever the device offers.
    m_copyGroup->setVisible(m_rows && (abilities.dns || abilities.mobilePort || abilities.ddns));
}

bool CAdvanceDlg::loadConfig()
{
    // A fresh AdvancedSettings per load drops values stored from the form earlier; the DDNS type
    // list and index are reset with it.
    m_settings = std::make_unique<AdvancedSettings>(m_devInfo->lLoginID);
    m_ddnsTypes.clear();
    ui->DDNSTypeCombo->clear();
    m_ddnsIndex = 0;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const LoadFailure failure = m_settings->load();
    QApplication::restoreOverrideCursor();
    const DeviceAbilities &abilities = m_settings->abilities();
    auto fail = [&] {
        CMessageBox::information(this, tr(loadFailureTitleSource(failure)),
                                 tr(loadFailureTextSource(failure)));
        return false;
    };
    // The checks follow the groups in order. A failure hides the group it concerns and stops,
    // leaving the later groups as they were. Example: LoadFailure::MobilePort leaves DNS shown and
    // filled, hides the phone group and leaves DDNS untouched.
    if (failure == LoadFailure::Abilities)
        return fail();

    showDnsRows(abilities.dns && failure != LoadFailure::Dns);
    if (failure == LoadFailure::Dns)
        return fail();
    if (abilities.dns) {
        ui->DNS1Line->setText(ipv4Text(primaryDns(m_settings->dns)));
        ui->DNS2Line->setText(ipv4Text(secondaryDns(m_settings->dns)));
    }

    showPhoneGroup(abilities.mobilePort && failure != LoadFailure::MobilePort);
    if (failure == LoadFailure::MobilePort)
        return fail();
    if (abilities.mobilePort) {
        ui->PhoneEnable->setChecked(m_settings->mobilePort.bEnable != 0);
        ui->phonePortLine->setText(QString::number(m_settings->mobilePort.nPort));
    }

    const bool ddnsFailed = failure == LoadFailure::DdnsTypes || failure == LoadFailure::Ddns;
    showDdnsGroup(abilities.ddns && !ddnsFailed);
    if (ddnsFailed)
        return fail();
    if (abilities.ddns) {
        m_ddnsTypes = ddnsTypeNames(m_settings->ddnsTypes);
        for (const QByteArray &name : m_ddnsTypes)
            ui->DDNSTypeCombo->addItem(fromLocalText(name));
        // showDdnsType(0) fills the form from the first type, matching m_ddnsIndex, which was
        // reset to 0 above.
        if (!m_ddnsTypes.isEmpty())
            ui->DDNSTypeCombo->setCurrentIndex(0);
        showDdnsType(0);
    }

    ui->labelWifi->setVisible(abilities.wifi);
    ui->SettingsButton->setVisible(abilities.wifi);
    // Called again because the abilities are only known after load.
    showCopyGroup();
    return true;
}

void CAdvanceDlg::showDnsRows(bool shown)
{
    for (QWidget *w : {static_cast<QWidget *>(ui->labelDNS1), static_cast<QWidget *>(ui->DNS1Line),
                       static_cast<QWidget *>(ui->labelDNS2), static_cast<QWidget *>(ui->DNS2Line),
                       static_cast<QWidget *>(ui->SamePCButton)})
        w->setVisible(shown);
}

void CAdvanceDlg::showPhoneGroup(bool shown)
{
    ui->groupPhone->setVisible(shown);
    // The children get the same visibility explicitly, so showing the group again also shows any
    // child hidden earlier.
    for (QWidget *w : ui->groupPhone->findChildren<QWidget *>())
        w->setVisible(shown);
}

void CAdvanceDlg::showDdnsGroup(bool shown)
{
    ui->groupDDNS->setVisible(shown);
    // This shows the Elive fields and the others together; showDdnsType, which loadConfig calls
    // afterwards, hides the set not in use.
    for (QWidget *w : ui->groupDDNS->findChildren<QWidget *>())
        w->setVisible(shown);
}

// The layout follows the type shown: "Elive" shows the online state, server name and port in
// place of the domain, user name and password.
void CAdvanceDlg::showDdnsType(int index)
{
    const QByteArray name = m_ddnsTypes.value(index);
    const bool elive = isEliveType(name);
    for (QWidget *w : {static_cast<QWidget *>(ui->DomainLabel), static_cast<QWidget *>(ui->DomainLine),
                       static_cast<QWidget *>(ui->DDNSNameLabel), static_cast<QWidget *>(ui->DDNSNameLine),
                       static_cast<QWidget *>(ui->PasswordLabel), static_cast<QWidget *>(ui->PasswordLine)})
        w->setVisible(!elive);
    for (QWidget *w : {static_cast<QWidget *>(ui->IsOnlineLabel), static_cast<QWidget *>(ui->IsOnlineCheck),
                       static_cast<QWidget *>(ui->ServerNameLabel), static_cast<QWidget *>(ui->ServerNameLine),
                       static_cast<QWidget *>(ui->ServerPortLabel), static_cast<QWidget *>(ui->ServerPortLine)})
        w->setVisible(elive);

    const int entry = findDdnsEntry(m_settings->ddns, name);
    // A type without an entry changes only the layout; the fields keep the previous type's text.
    if (entry < 0)
        return;
    const DdnsEntryValues values = ddnsEntryValues(m_settings->ddns.Entries[entry]);
    ui->DDNSEnableCheck->setChecked(values.enabled);
    ui->DomainLine->setText(fromLocalText(values.domain));
    ui->DDNSNameLine->setText(fromLocalText(values.userName));
    ui->PasswordLine->setText(fromLocalText(values.password));
    ui->ServerNameLine->setText(fromLocalText(values.serverName));
    ui->ServerPortLine->setText(QString::number(values.serverPort));
    if (elive)
        ui->IsOnlineCheck->setChecked(values.online);
    // Called directly because setChecked emits stateChanged only when the state actually changes,
    // so the enabled fields would otherwise stay as they were.
    onDDNSEnableCheck(ui->DDNSEnableCheck->checkState());
}

void CAdvanceDlg::onDDNSEnableCheck(int state)
{
    const bool on = state == Qt::Checked;
    for (QLineEdit *line : {ui->DomainLine, ui->DDNSNameLine, ui->PasswordLine, ui->ServerNameLine,
                            ui->ServerPortLine})
        line->setEnabled(on);
}

void CAdvanceDlg::onDDNSTypeComboActivated(int index)
{
    // Choosing the type already shown keeps the form as it is.
    if (index == m_ddnsIndex)
        return;
    // The fields on screen belong to m_ddnsIndex, so they are stored into that type's entry before
    // the new type overwrites them.
    if (!storeDdnsFields(m_ddnsIndex)) {
        ui->DDNSTypeCombo->setCurrentIndex(m_ddnsIndex);   // stay until the port is mended
        return;
    }
    m_ddnsIndex = index;
    showDdnsType(index);
}

bool CAdvanceDlg::storeDdnsFields(int index)
{
    // A type without an entry has nothing to store and passes.
    const int entry = findDdnsEntry(m_settings->ddns, m_ddnsTypes.value(index));
    if (entry < 0)
        return true;
    CONFIG_DDNS_ENTRY &record = m_settings->ddns.Entries[entry];
    DdnsEntryValues values = ddnsEntryValues(record);
    // The port is read first; if it is refused, the record is left unchanged.
    if (!readPortField(ui->ServerPortLine->text(), record.nServerPort, &values.serverPort)) {
        refusePort(ui->ServerPortLine, ui->ServerPortLabel->text());
        return false;
    }
    values.enabled = ui->DDNSEnableCheck->isChecked();
    values.domain = toLocalText(ui->DomainLine->text());
    values.userName = toLocalText(ui->DDNSNameLine->text());
    values.password = toLocalText(ui->PasswordLine->text());
    values.serverName = toLocalText(ui->ServerNameLine->text());
    const struct {
        QLineEdit *line;
        QLabel *label;
        const QByteArray &text;
        size_t size;
    } texts[] = {{ui->DomainLine, ui->DomainLabel, values.domain, sizeof record.szDomain},
                 {ui->DDNSNameLine, ui->DDNSNameLabel, values.userName, sizeof record.szUserName},
                 {ui->PasswordLine, ui->PasswordLabel, values.password, sizeof record.szPassword},
                 {ui->ServerNameLine, ui->ServerNameLabel, values.serverName, sizeof record.szServerName}};
    // The first text that is too long stops the store and focuses its field. The record is
    // untouched, since storeDdnsEntry runs only after every check.
    for (const auto &t : texts) {
        if (!acceptable(this, t.line, textFieldProblem(t.label->text(), t.text, int(t.size) - 1)))
            return false;
    }
    // The device's own value is kept as it is; a changed port must be one.
    if (values.serverPort != record.nServerPort
        && !acceptable(this, ui->ServerPortLine, servicePortProblem(ui->ServerPortLabel->text(), values.serverPort)))
        return false;
    storeDdnsEntry(record, values);
    return true;
}

void CAdvanceDlg::refuseAddress(QLineEdit *field, const QString &name)
{
    CMessageBox::information(
        this, tr("Prompt"),
        tr("%1 must be an IPv4 address: four numbers from 0 to 255 joined by dots.").arg(name));
    field->setFocus();
}

void CAdvanceDlg::refusePort(QLineEdit *field, const QString &name)
{
    CMessageBox::information(this, tr("Prompt"),
                             tr("%1 must be a port: a number from 0 to 65535.").arg(name));
    field->setFocus();
}

bool CAdvanceDlg::takeForm()
{
    const DeviceAbilities &abilities = m_settings->abilities();
    // Both addresses are parsed before either is checked or stored, so a bad second address leaves
    // the DNS record as loaded.
    if (abilities.dns) {
        Ipv4Word first = 0, second = 0;
        if (!parseAddressField(ui->DNS1Line->text(), &first)) {
            refuseAddress(ui->DNS1Line, ui->labelDNS1->text());
            return false;
        }
        if (!parseAddressField(ui->DNS2Line->text(), &second)) {
            refuseAddress(ui->DNS2Line, ui->labelDNS2->text());
            return false;
        }
        // An address equal to the loaded one is stored without going through dnsServerProblem, the
        // same rule as for the DDNS port.
        if ((first != primaryDns(m_settings->dns)
             && !acceptable(this, ui->DNS1Line, dnsServerProblem(ui->labelDNS1->text(), first)))
            || (second != secondaryDns(m_settings->dns)
                && !acceptable(this, ui->DNS2Line, dnsServerProblem(ui->labelDNS2->text(), second))))
            return false;
        setDnsServers(m_settings->dns, first, second);
    }
    if (abilities.mobilePort) {
        CONFIG_MOBILE_PORT &mobile = m_settings->mobilePort;
        int32_t port = 0;
        if (!readPortField(ui->phonePortLine->text(), mobile.nPort, &port)) {
            refusePort(ui->phonePortLine,
                       ui->groupPhone->title() + QLatin1Char(' ') + ui->labelPhonePort->text());
            return false;
        }
        if (port != mobile.nPort
            && !acceptable(this, ui->phonePortLine,
                           servicePortProblem(ui->groupPhone->title() + QLatin1Char(' ') + ui->labelPhonePort->text(), port)))
            return false;
        // The mobile record changes only after both port checks have passed.
        mobile.bEnable = ui->PhoneEnable->isChecked() ? 1 : 0;
        mobile.nPort = port;
    }
    // DDNS comes last. A refusal there leaves DNS and mobile port already stored in m_settings,
    // but the callers stop before anything is written to the device.
    return !abilities.ddns || storeDdnsFields(m_ddnsIndex);
}

void CAdvanceDlg::onClickedSamePc()
{
    // Without servers the fields stay as they are; a single server fills both fields.
    const QList<Ipv4Word> servers = pcDnsServers();
    if (servers.isEmpty())
        return;
    ui->DNS1Line->setText(ipv4Text(servers[0]));
    ui->DNS2Line->setText(ipv4Text(servers.value(1, servers[0])));
}

void CAdvanceDlg::onClickedRegsiter()
{
    const QString provider = ui->DDNSTypeCombo->currentText();
    const DdnsRegistration registration = ddnsRegistration(provider);
    switch (registration.status) {
    case DdnsRegistration::Ready:
        QDesktopServices::openUrl(QUrl(registration.url));
        return;
    case DdnsRegistration::UnknownProvider:
        CMessageBox::information(this, tr("Prompt"),
                                 tr("No registration page is known for the DDNS provider \"%1\".")
                                     .arg(provider));
        return;
    case DdnsRegistration::NotConfigured:
        CMessageBox::information(
            this, tr("Prompt"),
            tr("The registration page of \"%1\" is not configured: set its host in section [DDNS] "
               "of Config.ini.")
                .arg(provider));
        return;
    case DdnsRegistration::Malformed:
        CMessageBox::information(
            this, tr("Prompt"),
            tr("The registration host of \"%1\" in Config.ini is not a host name or address "
               "(host or host:port).")
                .arg(provider));
        return;
    }
}

void CAdvanceDlg::onClickedSettings()
{
    // The firmware build time decides the flag passed to loadWifi.
    const bool newer = isNewerFirmware(m_devInfo->DeviceInfo.BuildTime);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool loaded = m_settings->loadWifi(newer);
    QApplication::restoreOverrideCursor();
    if (!loaded) {
        CMessageBox::information(this, tr("Prompt"),
                                 tr("The device's WiFi settings could not be read."));
        return;
    }
    SysNetWifiDlg wifi;
    wifi.setWifiRecord(m_settings->wifi);
    wifi.setDevInfo(*m_devInfo);
    const bool hasSwitch = m_settings->hasDhcpSwitch();
    // Without a DHCP switch, 0 is passed and nothing is written back into the DHCP record.
    wifi.setDhcpSwitch(hasSwitch, hasSwitch ? wirelessDhcpSwitch(m_settings->dhcp) : 0);
    wifi.initDialog();
    if (wifi.exec() != QDialog::Accepted)
        return;
    // Nothing is sent to the device here; the WiFi and DHCP values wait in m_settings for save.
    m_settings->wifi = wifi.wifiRecord();
    if (hasSwitch)
        wirelessDhcpSwitch(m_settings->dhcp) = wifi.dhcpSwitch();
}

void CAdvanceDlg::onClickedSave()
{
    if (!takeForm())
        return;   // nothing written; the dialog stays open for the field to be mended
    // Each failed step shows its own box from the callback; the int argument is not used.
    const SaveOutcome outcome = m_settings->save([this](SaveStep step, int) {
        CMessageBox::information(this, tr("Error"), tr(saveFailureTextSource(step)));
    });
    // The restart question comes before the list of written parts. When steps failed and none was
    // written, the error boxes have already spoken and no summary follows.
    if (outcome.restartNeeded) {
        // Yes is button 0; m_rebooted keeps the result of the reboot request.
        if (CMessageBox::question(this, tr("Question"), tr("Save successful, and will work after restart?"),
                                  tr("Yes"), tr("No"))
            == 0)
            m_rebooted = m_settings->reboot();
    } else if (!outcome.written.isEmpty()) {
        CMessageBox::information(this, tr("Prompt"), tr("Saved: %1.").arg(savedPartsText(outcome.written)));
    } else if (outcome.failed.isEmpty()) {
        CMessageBox::information(this, tr("Prompt"), tr("Nothing was changed, so nothing was written."));
    }
    // The dialog closes after every save that got past takeForm, including failed steps.
    accept();
}

QString CAdvanceDlg::savedPartsText(const QList<SaveStep> &written) const
{
    // The names follow the order of written.
    QStringList names;
    for (SaveStep step : written) {
        switch (step) {
        case SaveStep::Dns: names << tr("DNS"); break;
        case SaveStep::MobilePort: names << tr("mobile port"); break;
        case SaveStep::Ddns: names << tr("DDNS"); break;
        case SaveStep::Wifi: names << tr("WiFi"); break;
        case SaveStep::Dhcp: names << tr("WiFi DHCP"); break;
        }
    }
    return names.join(QStringLiteral(", "));
}

void CAdvanceDlg::onClickedApplyToTicked()
{
    if (!m_rows)
        return;
    const DeviceAbilities &abilities = m_settings->abilities();
    // A part counts only if the device offers it and its box is ticked; a hidden box keeps its
    // tick but is not counted.
    int parts = 0;
    if (abilities.dns && m_copyDns->isChecked())
        parts |= PART_DNS;
    if (abilities.mobilePort && m_copyMobilePort->isChecked())
        parts |= PART_MOBILE_PORT;
    if (abilities.ddns && m_copyDdns->isChecked())
        parts |= PART_DDNS;
    if (parts == 0) {
        CMessageBox::information(this, tr("Prompt"), tr("Tick the settings to apply first."));
        return;
    }
    m_rows->settleRows();
    const QList<int> targets = m_rows->checkedRows();
    if (targets.isEmpty()) {
        CMessageBox::information(this, tr("Prompt"),
                                 tr("Tick the devices to apply the settings to in the device list first."));
        return;
    }
    // The form is checked after the target checks, so an empty selection is reported before any
    // field problem.
    if (!takeForm())
        return;

    // The copy takes the records from m_settings as takeForm left them, without reading the device
    // again.
    SettingsToCopy settings;
    settings.parts = parts;
    settings.dns = m_settings->dns;
    settings.mobilePort = m_settings->mobilePort;
    settings.ddns = m_settings->ddns;

    // The devices answer one after the other: the copy runs on a worker thread while the
    // window keeps drawing; the rows show each device's outcome as it comes.
    SettingsCopy copy(*m_rows);
    copy.shareSession(m_devInfo->szIP, m_devInfo->nPort, m_devInfo->lLoginID);
    QList<CopyResult> results;
    // The worker uses copy, targets, settings and results by reference. Disabling the dialog and
    // shutting out user input keeps them from changing while it runs.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QThread *worker = QThread::create([&] { results = copy.copyTo(targets, settings); });
    QEventLoop loop;
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // Only non-input events are handled here, so the window keeps repainting until the thread's
    // finished signal quits the loop.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // wait makes sure the thread has ended before it is deleted and before results is read.
    worker->wait();
    delete worker;
    QApplication::restoreOverrideCursor();
    setEnabled(true);

    int done = 0;
    // A device counts as done only when its stage is Written and none of its save steps failed.
    for (const CopyResult &result : results)
        done += result.stage == CopyResult::Stage::Written && result.saved.failed.isEmpty();
    CMessageBox::information(this, tr("Prompt"),
                             tr("Settings applied to %1 of %2 devices; the status column tells "
                                "how each one went.")
                                 .arg(done)
                                 .arg(results.size()));
}

void CAdvanceDlg::onClickedCancel()
{
    reject();
}
