#pragma once
// The network panel right of the device table: shows the network settings of the device last
// selected or logged in to, writes changed settings with the write without log-in, proposes a
// free address in the PC's segment and shows the device's cloud ID as a QR code.
#include "devices/DeviceTable.h"
#include "devices/OnvifRow.h"
#include "devices/records/DeviceRecords.h"
#include "widgets/WorkerCalls.h"

#include <QWidget>

#include <memory>

class OnvifDeviceView;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

class NetParamWidget : public QWidget {
    Q_OBJECT
public:
    explicit NetParamWidget(QWidget *parent = nullptr);
    ~NetParamWidget() override;

    // The panel's own copy of the device shown.
    const DEV_INFO &record() const { return *m_device; }
    // The device table the advanced settings copy to (its ticked devices).
    void setDeviceTable(DeviceTable *rows) { m_rows = rows; }

signals:
    void sendUpdateDataSingal(DEV_INFO &devinfo);
    void sendpasswordSignal(QString password);
    // Advance opened its dialog for an ONVIF device (tests answer it).
    void onvifAdvanceOpened(QDialog *dialog);

private slots:
    void on_ModifyINetButton_clicked();
    void on_AdvanceButton_clicked();
    void on_SamePcButton_clicked();

public slots:
    void RecvDevInfoSlots(DEV_INFO &devinfo);
    void RecvLoginInfo(DEV_INFO &devinfo);
    void InputChanged(QString text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildForm();
    void showDevice(const DEV_INFO &devinfo);
    void drawQrCode();
    void restartAfterSave(const NET_COMMON_CONFIG &working);
    void apply(const NET_COMMON_CONFIG &working);
    // Logs out the session Advance opened, if the panel's record still holds it and it is not
    // keptHandle (the record about to replace it carries the same session).
    void releaseOwnLogin(int keptHandle);
    // Modify for an ONVIF device: the address, mask and gateway through its session, off the
    // user-interface thread.
    void modifyOnvifAddress();
    void advanceOnvif();
    void showOnvifAddressWritten(int row, const std::shared_ptr<OnvifRow> &device, int result, bool restartNeeded);

    std::unique_ptr<DEV_INFO> m_device;
    DeviceTable *m_rows = nullptr;
    int m_ownLoginId = 0;   // the session Advance logged in with, while the panel holds it
    QLineEdit *IpAddressLine;
    QLineEdit *SubMaskLine;
    QLineEdit *GatewayLine;
    QPushButton *SamePcButton;
    QLineEdit *HttpPortLine;
    QLineEdit *TcpPortLine;
    QLineEdit *MacAddressLine;
    QLineEdit *CloudIDLine;
    QLineEdit *softVersionLine;
    QLineEdit *dateLine;
    QPushButton *ModifyINetButton;
    QPushButton *AdvanceButton;
    QLineEdit *AdminPswLine;
    QLabel *QR_Label;
    OnvifDeviceView *onvifView;
    std::shared_ptr<OnvifRow> m_onvif;   // the ONVIF device shown, nullptr for one of ours
    WorkerCalls m_calls{this};           // last: waits for the calls before the widgets go
};
