#pragma once
// Advance for a logged-in ONVIF device: DNS servers, NTP servers and the host name, read before
// the dialog opens and written (only what changed) by Save. What ONVIF lacks (the mobile-phone
// port, DDNS, WiFi) is shown greyed with onvifLacksText() as its tool tip. Save's device calls
// run off the user-interface thread; the dialog stays open, its buttons off, until they end.
#include "devices/OnvifRow.h"
#include "network/settings/OnvifAdvanced.h"
#include "widgets/Dialog.h"
#include "widgets/WorkerCalls.h"

#include <memory>

class QLineEdit;
class QPushButton;

class OnvifAdvanceDlg : public Dialog {
    Q_OBJECT
public:
    OnvifAdvanceDlg(std::shared_ptr<OnvifRow> device, const OnvifAdvanced &current, QWidget *parent = nullptr);

    QLineEdit *dnsEdit(int index) const { return index == 0 ? m_dns1 : m_dns2; }
    QLineEdit *ntpEdit() const { return m_ntp; }
    QLineEdit *hostnameEdit() const { return m_hostname; }

signals:
    // Save's write ended with this result code (the dialog closes after a success).
    void saved(int result);

private:
    void save();
    OnvifAdvanced form() const;

    std::shared_ptr<OnvifRow> m_device;
    OnvifAdvanced m_current;
    QLineEdit *m_dns1;
    QLineEdit *m_dns2;
    QLineEdit *m_ntp;
    QLineEdit *m_hostname;
    QPushButton *m_save;
    QPushButton *m_cancel;
    WorkerCalls m_calls{this};   // last: waits for the calls before the widgets go
};
