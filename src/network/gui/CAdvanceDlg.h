#pragma once
// The advanced network settings of one logged-in device: DNS, the mobile-phone port, DDNS and,
// through SysNetWifiDlg, WiFi. Shows only what the device supports and writes back only what
// changed (the work is AdvancedSettings, network/settings/). "Apply to ticked devices" copies the
// chosen groups of the form to every ticked device of the table (SettingsCopy).
#include "devices/DeviceTable.h"
#include "devices/records/DeviceRecords.h"
#include "network/settings/AdvancedSettings.h"
#include "widgets/Dialog.h"

#include <memory>

namespace Ui {
class AdvanceDlg;
}
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class CAdvanceDlg : public Dialog {
    Q_OBJECT
public:
    explicit CAdvanceDlg(QWidget *parent = nullptr);
    ~CAdvanceDlg() override;

    void setDevInfo(const DEV_INFO &devinfo);
    // The device table whose ticked devices "Apply to ticked devices" writes to; without one the
    // copy group stays hidden.
    void setDeviceTable(DeviceTable *rows);
    // Reads and shows the records; false (after a box saying which read failed) when the
    // dialog must not be shown.
    bool loadConfig();

    // True after Save restarted the device: the log-in handle it was given is gone.
    bool rebooted() const { return m_rebooted; }

protected slots:
    void onDDNSEnableCheck(int state);
    void onDDNSTypeComboActivated(int index);
    void onClickedSamePc();
    void onClickedRegsiter();
    void onClickedSave();
    void onClickedCancel();
    void onClickedSettings();
    void onClickedApplyToTicked();

private:
    // "DNS, DDNS": the groups a save wrote, for the box that says so.
    QString savedPartsText(const QList<SaveStep> &written) const;
    void showDnsRows(bool shown);
    void showPhoneGroup(bool shown);
    void showDdnsGroup(bool shown);
    void showDdnsType(int index);
    // Puts the DDNS fields into the entry of type index. False (after a box) when the server
    // port is not a port; nothing is stored then.
    bool storeDdnsFields(int index);
    // Checks the form and puts it into the records; false after a box naming the first field
    // that is refused.
    bool takeForm();
    void refuseAddress(QLineEdit *field, const QString &name);
    void refusePort(QLineEdit *field, const QString &name);
    void buildCopyGroup(QFrame *content);
    void showCopyGroup();

    std::unique_ptr<Ui::AdvanceDlg> ui;
    std::unique_ptr<DEV_INFO> m_devInfo;
    std::unique_ptr<AdvancedSettings> m_settings;
    QList<QByteArray> m_ddnsTypes;
    int m_ddnsIndex = 0;
    bool m_rebooted = false;
    DeviceTable *m_rows = nullptr;
    QGroupBox *m_copyGroup = nullptr;
    QCheckBox *m_copyDns = nullptr;
    QCheckBox *m_copyMobilePort = nullptr;
    QCheckBox *m_copyDdns = nullptr;
    QPushButton *m_applyToTicked = nullptr;
};
