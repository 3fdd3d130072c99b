#pragma once
// The batch IP assignment dialog: start address, mask and gateway. Built once by the device
// panel and reused, so the typed values stay for the next batch.
#include "base/Ipv4Address.h"
#include "widgets/Dialog.h"

class CMyIpAddrEdit;
class QPushButton;

class ModifyIP : public Dialog {
    Q_OBJECT
public:
    explicit ModifyIP(QWidget *parent = nullptr);

    // The values read when the dialog was last confirmed, first octet in the top byte.
    Ipv4Word beginAddress() const { return m_begin; }
    Ipv4Word mask() const { return m_mask; }
    Ipv4Word gateway() const { return m_gateway; }

    CMyIpAddrEdit *beginEdit() const { return lineEditIP; }
    CMyIpAddrEdit *maskEdit() const { return MaskEditline; }
    CMyIpAddrEdit *gatewayEdit() const { return GatewayEditline; }

public slots:
    void ModifyIPButtonOK();
    void CancelButton();

private:
    CMyIpAddrEdit *lineEditIP;
    CMyIpAddrEdit *MaskEditline;
    CMyIpAddrEdit *GatewayEditline;
    QPushButton *ModifyIPButton;
    QPushButton *m_cancelButton;
    Ipv4Word m_begin = 0;
    Ipv4Word m_mask = 0;
    Ipv4Word m_gateway = 0;
};
