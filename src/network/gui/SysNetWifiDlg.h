#pragma once
// The WiFi client settings of a device, for the advanced settings dialog: on/off, network and
// security, key, and a fixed address for the wireless interface; a scan lists the access points
// in reach and picking one takes its identity and security. Never writes to the device: the
// caller takes the edited record back when the dialog is accepted.
#include "base/Ipv4Address.h"
#include "devices/records/ConfigRecords.h"
#include "devices/records/DeviceRecords.h"
#include "widgets/Dialog.h"

#include <QModelIndex>

#include <memory>

namespace Ui {
class Frame;
}
class QLineEdit;
class QStandardItemModel;

class SysNetWifiDlg : public Dialog {
    Q_OBJECT
public:
    explicit SysNetWifiDlg(QWidget *parent = nullptr);
    ~SysNetWifiDlg() override;

    // Handing in, before initDialog.
    void setWifiRecord(const CONFIG_WIFI &record) { m_wifi = record; }
    void setDevInfo(const DEV_INFO &devinfo) { *m_devInfo = devinfo; }
    // hasSwitch: the device has a DHCP switch for the wireless interface (newer firmware).
    void setDhcpSwitch(bool hasSwitch, uint8_t dhcpOn)
    {
        m_hasDhcpSwitch = hasSwitch;
        m_dhcpSwitch = dhcpOn;
    }

    // Fills the form from the record; true.
    bool initDialog();

    // Taking back after an accepted run.
    const CONFIG_WIFI &wifiRecord() const { return m_wifi; }
    uint8_t dhcpSwitch() const { return m_dhcpSwitch; }

    QStandardItemModel *accessPointModel() const { return m_model; }

public slots:
    void onSearchWifi();
    void onOkClicked();
    void onCancelClicked();
    void onTableViewClicked(const QModelIndex &index);
    void onEnableCheck(int state);
    void onDHCPCheck(int state);
    void onKeyTypeComboActivated(int index);

private:
    void showKeyType(bool shown);
    // The security fields (encryption, key type) as the record has them.
    void showRecordSecurity();
    // The three addresses of the form; false after a box naming the first that is refused.
    bool readAddresses(Ipv4Word *address, Ipv4Word *mask, Ipv4Word *gateway);

    std::unique_ptr<Ui::Frame> ui;
    QStandardItemModel *m_model;
    CONFIG_WIFI m_wifi{};
    std::unique_ptr<DEV_INFO> m_devInfo;
    bool m_hasDhcpSwitch = false;
    uint8_t m_dhcpSwitch = 0;
    std::unique_ptr<CONFIG_WIFI_SCAN> m_scan;
    int m_picked = -1;   // the entry of m_scan picked, or -1
    int m_keyTypeInForce = -1;
};
