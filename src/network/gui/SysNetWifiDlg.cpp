/*
 * A modal editor for a device's WiFi client record, m_wifi, which the caller hands in with the
 * setters and takes back after accept. initDialog copies the record into the form. A scan fills
 * the three-column table from a fresh CONFIG_WIFI_SCAN, and clicking a row copies that access
 * point's SSID and encryption into the form; m_picked indexes that scan and is reset whenever it
 * is replaced. OK reads and checks every field before applyWifiValues writes the record together
 * with the picked access point, so a refused field leaves m_wifi as it was. The code treats
 * KeyTypeCombo indices and the WIFI_KEY_ constants as the same numbers, so the item order Hex,
 * ASCII must match them.
 */
#include "network/gui/SysNetWifiDlg.h"

#include "base/LocalText.h"
#include "network/settings/AdvancedRecords.h"
#include "network/settings/SettingsChecks.h"
#include "network/settings/SettingsValues.h"
#include "network/settings/WifiSettings.h"
#include "ui_SysNetWifiDlg.h"
#include "widgets/CMessageBox.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QStandardItemModel>

SysNetWifiDlg::SysNetWifiDlg(QWidget *parent)
    : Dialog(parent, tr("Wifi Settings")),
      ui(std::make_unique<Ui::Frame>()),
      m_devInfo(std::make_unique<DEV_INFO>()),
      m_scan(std::make_unique<CONFIG_WIFI_SCAN>())
{
    auto *content = new QFrame(this);
    ui->setupUi(content);
    addContent(content);
    setFixedWidth(500);
    resize(500, 483 + 30);   // the form below the 30-pixel title bar

    m_model = new QStandardItemModel(0, 3, this);
    m_model->setHorizontalHeaderLabels({tr("SSID"), tr("Authentication"), tr("Signal")});
    ui->tableView->setModel(m_model);
    ui->tableView->setColumnWidth(0, 200);
    ui->tableView->setColumnWidth(1, 140);
    ui->tableView->setColumnWidth(2, 140);
    ui->tableView->verticalHeader()->hide();
    // The key type shows for WEP only; its place stays, so the list does not jump on a pick.
    for (QWidget *keyType : {static_cast<QWidget *>(ui->KeyTypeCombo), static_cast<QWidget *>(ui->label_3)}) {
        QSizePolicy policy = keyType->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        keyType->setSizePolicy(policy);
    }

    // The limit counts characters, while the record stores bytes of local text that may be longer,
    // so onOkClicked checks the converted length against the same size again.
    ui->SSIDLine->setMaxLength(int(sizeof m_wifi.szSSID) - 1);
    ui->PasswordLine->setMaxLength(int(sizeof m_wifi.szKey) - 1);

    connect(ui->SearchButton, &QPushButton::clicked, this, &SysNetWifiDlg::onSearchWifi);
    connect(ui->OkButton, &QPushButton::clicked, this, &SysNetWifiDlg::onOkClicked);
    connect(ui->WifiCancelBtn, &QPushButton::clicked, this, &SysNetWifiDlg::onCancelClicked);
    connect(ui->EnableCheck, &QCheckBox::stateChanged, this, &SysNetWifiDlg::onEnableCheck);
    connect(ui->DHCPCheck, &QCheckBox::stateChanged, this, &SysNetWifiDlg::onDHCPCheck);
    connect(ui->KeyTypeCombo, qOverload<int>(&QComboBox::activated), this,
            &SysNetWifiDlg::onKeyTypeComboActivated);
    connect(ui->tableView, &QTableView::clicked, this, &SysNetWifiDlg::onTableViewClicked);
}

SysNetWifiDlg::~SysNetWifiDlg() = default;

bool SysNetWifiDlg::initDialog()
{
    ui->EnableCheck->setChecked(m_wifi.bEnable != 0);
    ui->SSIDLine->setText(fromLocalText(m_wifi.szSSID));
    ui->IPAddressLine->setText(ipv4Text(m_wifi.HostIP));
    ui->NetMaskLine->setText(ipv4Text(m_wifi.Submask));
    ui->GatewayLine->setText(ipv4Text(m_wifi.Gateway));
    // A fresh fill starts with no pick, so OK uses the form alone until a row is clicked.
    m_picked = -1;

    // Cleared first so a second initDialog does not add the two items again.
    ui->KeyTypeCombo->clear();
    ui->KeyTypeCombo->addItems({tr("Hex"), tr("ASCII")});
    showRecordSecurity();

    ui->PasswordLine->setText(fromLocalText(m_wifi.szKey));
    ui->DHCPCheck->setChecked(m_dhcpSwitch != 0);
    // Called directly because setChecked emits stateChanged only on a change. Enable runs first
    // because it turns the address lines on, and the DHCP call may then turn them off again.
    onEnableCheck(ui->EnableCheck->checkState());
    onDHCPCheck(ui->DHCPCheck->checkState());
    // The hidden check still sets the address lines above; onOkClicked writes it back only when
    // the switch exists.
    ui->DHCPCheck->setVisible(m_hasDhcpSwitch);
    return true;
}

void SysNetWifiDlg::showRecordSecurity()
{
    // The encryption combo holds at most one item, the record's; an empty field leaves it empty.
    ui->EncrypTypeCombo->clear();
    const QByteArray encryption = fieldText(m_wifi.szEncrypType);
    if (!encryption.isEmpty())
        ui->EncrypTypeCombo->addItem(fromLocalText(encryption));
    ui->EncrypTypeCombo->setCurrentIndex(0);

    if (isWepEncryption(encryption)) {
        // Any key type other than hex counts as ASCII. m_keyTypeInForce remembers the type so that
        // onKeyTypeComboActivated can tell a real change from picking the same item again.
        m_keyTypeInForce = m_wifi.nKeyType == WIFI_KEY_HEX ? WIFI_KEY_HEX : WIFI_KEY_ASCII;
        ui->KeyTypeCombo->setCurrentIndex(m_keyTypeInForce);
        showKeyType(true);
    } else {
        m_keyTypeInForce = WIFI_KEY_ASCII;
        ui->KeyTypeCombo->setCurrentIndex(WIFI_KEY_ASCII);
        showKeyType(false);
    }
}

void SysNetWifiDlg::showKeyType(bool shown)
{
    ui->KeyTypeCombo->setVisible(shown);
    ui->label_3->setVisible(shown);
}

void SysNetWifiDlg::onEnableCheck(int state)
{
    const bool on = state != Qt::Unchecked;
    for (QWidget *w : {static_cast<QWidget *>(ui->PasswordLine), static_cast<QWidget *>(ui->IPAddressLine),
                       static_cast<QWidget *>(ui->NetMaskLine), static_cast<QWidget *>(ui->GatewayLine),
                       static_cast<QWidget *>(ui->EncrypTypeCombo), static_cast<QWidget *>(ui->KeyTypeCombo),
                       static_cast<QWidget *>(ui->label_2), static_cast<QWidget *>(ui->label_3)})
        w->setEnabled(on);
}

void SysNetWifiDlg::onDHCPCheck(int state)
{
    const bool fixedAddress = state == Qt::Unchecked;
    ui->IPAddressLine->setEnabled(fixedAddress);
    ui->NetMaskLine->setEnabled(fixedAddress);
    ui->GatewayLine->setEnabled(fixedAddress);
}

void SysNetWifiDlg::onKeyTypeComboActivated(int index)
{
    // activated also fires when the user picks the item already shown, so the key is cleared only
    // when the type really changes.
    if (index == m_keyTypeInForce)
        return;
    ui->PasswordLine->clear();
    m_keyTypeInForce = index;
}

void SysNetWifiDlg::onSearchWifi()
{
    // Scanned into a list of its own: a scan that fails leaves the list, the pick and the form.
    auto scan = std::make_unique<CONFIG_WIFI_SCAN>();
    // The scan blocks the user-interface thread, so the wait cursor shows until it returns. A
    // result below 1 counts as failure, and the box text comes from wifiScanErrorSource.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int result = readWifiScan(m_devInfo->lLoginID, scan.get());
    QApplication::restoreOverrideCursor();
    if (result < 1) {
        CMessageBox::information(this, tr("Error"), tr(wifiScanErrorSource(result)));
        return;
    }
    // Read before m_scan is replaced, because m_picked indexes the old list.
    const QByteArray pickedSsid = m_picked >= 0 ? fieldText(m_scan->AccessPoints[m_picked].szSSID) : QByteArray();
    m_scan = std::move(scan);
    m_picked = -1;   // a pick names an entry of the list being replaced
    m_model->removeRows(0, m_model->rowCount());
    int samePick = -1;
    for (int i = 0; i < wifiScanCount(*m_scan); ++i) {
        const CONFIG_WIFI_AP &ap = m_scan->AccessPoints[i];
        QList<QStandardItem *> row;
        row << new QStandardItem(fromLocalText(ap.szSSID)) << new QStandardItem(fromLocalText(ap.szAuth))
            << new QStandardItem(tr(wifiSignalWordSource(ap.nSignal)));
        m_model->appendRow(row);
        // Only the first row with the same SSID is taken.
        if (samePick < 0 && !pickedSsid.isEmpty() && fieldText(ap.szSSID) == pickedSsid)
            samePick = i;
    }
    // The network picked before stays picked, with its security as the new list gives it; a
    // pick gone from the list gives the form back the record's network, which OK then writes.
    if (samePick >= 0) {
        // Reuses the click handler so the SSID and security fields follow the new entry. selectRow
        // highlights the row, which a programmatic call would not do.
        onTableViewClicked(m_model->index(samePick, 0));
        ui->tableView->selectRow(samePick);
    } else if (!pickedSsid.isEmpty()) {
        ui->SSIDLine->setText(fromLocalText(m_wifi.szSSID));
        showRecordSecurity();
    }
}

void SysNetWifiDlg::onTableViewClicked(const QModelIndex &index)
{
    // Ignores invalid indexes and any row past the scan's count.
    if (!index.isValid() || index.row() >= wifiScanCount(*m_scan))
        return;
    m_picked = index.row();
    const CONFIG_WIFI_AP &ap = m_scan->AccessPoints[m_picked];
    const QByteArray encryption = fieldText(ap.szEncrypType);
    ui->EncrypTypeCombo->clear();
    ui->EncrypTypeCombo->addItem(fromLocalText(encryption));
    ui->EncrypTypeCombo->setCurrentIndex(0);
    // A WEP network shows the key type and starts it at Hex. Any other network hides the key type.
    if (isWepEncryption(encryption)) {
        showKeyType(true);
        ui->KeyTypeCombo->setCurrentIndex(WIFI_KEY_HEX);
    } else {
        showKeyType(false);
    }
    ui->SSIDLine->setText(fromLocalText(ap.szSSID));
}

bool SysNetWifiDlg::readAddresses(Ipv4Word *address, Ipv4Word *mask, Ipv4Word *gateway)
{
    // Pairs each line with its label for the message and with the output it fills. The first
    // refused field stops the loop and gets the focus.
    const struct {
        QLineEdit *line;
        QLabel *label;
        Ipv4Word *value;
    } fields[] = {{ui->IPAddressLine, ui->label_5, address},
                  {ui->NetMaskLine, ui->label_6, mask},
                  {ui->GatewayLine, ui->label_7, gateway}};
    for (const auto &field : fields) {
        if (!parseAddressField(field.line->text(), field.value)) {
            CMessageBox::information(
                this, tr("Prompt"),
                tr("%1 must be an IPv4 address: four numbers from 0 to 255 joined by dots.")
                    .arg(field.label->text()));
            field.line->setFocus();
            return false;
        }
    }
    return true;
}

void SysNetWifiDlg::onOkClicked()
{
    WifiValues values;
    if (!readAddresses(&values.address, &values.mask, &values.gateway))
        return;
    values.enabled = ui->EnableCheck->isChecked();
    values.ssid = toLocalText(ui->SSIDLine->text());
    // Any index other than hex is taken as ASCII, as in showRecordSecurity.
    values.keyTypeIndex = ui->KeyTypeCombo->currentIndex() == WIFI_KEY_HEX ? WIFI_KEY_HEX : WIFI_KEY_ASCII;
    values.key = toLocalText(ui->PasswordLine->text());
    // Checked before anything goes into the record: nothing is cut short or written raw.
    const struct {
        QLineEdit *line;
        QString problem;
    } checks[] = {
        {ui->SSIDLine, textFieldProblem(ui->label->text(), values.ssid, int(sizeof m_wifi.szSSID) - 1)},
        {ui->PasswordLine, textFieldProblem(ui->label_4->text(), values.key, int(sizeof m_wifi.szKey) - 1)},
        {ui->NetMaskLine,
         values.mask == ipv4FromBytes(m_wifi.Submask) ? QString() : subnetMaskProblem(ui->label_6->text(), values.mask)},
    };
    for (const auto &check : checks) {
        if (!check.problem.isEmpty()) {
            CMessageBox::information(this, tr("Prompt"), check.problem);
            check.line->setFocus();
            return;
        }
    }
    // With a pick, applyWifiValues also gets that access point's entry; with nullptr, it has only
    // the form values.
    const CONFIG_WIFI_AP *picked = m_picked >= 0 ? &m_scan->AccessPoints[m_picked] : nullptr;
    // On failure the dialog stays open and m_dhcpSwitch is left untouched.
    if (!applyWifiValues(m_wifi, values, picked)) {
        CMessageBox::critical(this, tr("Prompt"), tr("Set Gateway Failed"));
        return;
    }
    // Written only after the record is applied, and only for devices that have the switch.
    if (m_hasDhcpSwitch)
        m_dhcpSwitch = ui->DHCPCheck->isChecked() ? 1 : 0;
    accept();
}

void SysNetWifiDlg::onCancelClicked()
{
    reject();
}
