// The network panel's Advance button: logs in (or checks the password of the session the panel
// holds) and opens the advanced settings of the device shown.
#include "network/gui/NetParamWidget.h"

#include "base/LocalText.h"
#include "devices/sdk/DeviceSdk.h"
#include "devices/session/LoginMessages.h"
#include "network/gui/CAdvanceDlg.h"
#include "widgets/CMessageBox.h"

#include <QApplication>
#include <QLineEdit>

void NetParamWidget::on_AdvanceButton_clicked()
{
    CAdvanceDlg dialog;
    if (pDevInfo->lLoginID > 0) {
        if (AdminPswLine->text() != fromLocalText(pDevInfo->szPassword)) {
            CMessageBox::critical(this, tr("Prompt"), tr("Admin Password is error"));
            return;
        }
    } else {
        copyField(pDevInfo->szPassword, toLocalText(AdminPswLine->text()));
        int error = 0;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const int handle = deviceSdk().SdkLogin(pDevInfo->szIP, uint16_t(pDevInfo->nPort),
                                                pDevInfo->szUserName, pDevInfo->szPassword,
                                                &pDevInfo->DeviceInfo, 1, &error);
        QApplication::restoreOverrideCursor();
        if (handle < 1) {
            pDevInfo->lLoginID = 0;
            CMessageBox::critical(this, tr("Prompt"), loginErrorText(error, "NetParamWidget"));
            return;
        }
        pDevInfo->lLoginID = handle;
        m_ownLoginId = handle;
    }
    dialog.setDevInfo(*pDevInfo);
    dialog.setDeviceTable(m_rows);
    if (dialog.loadConfig())
        dialog.exec();
    if (dialog.rebooted()) {
        // The restart ended the session: free its handle, as Modify's restart does.
        deviceSdk().SdkLogout(pDevInfo->lLoginID);
        pDevInfo->lLoginID = 0;
        m_ownLoginId = 0;
    }
}

void NetParamWidget::releaseOwnLogin(int keptHandle)
{
    if (m_ownLoginId > 0 && m_ownLoginId == pDevInfo->lLoginID && m_ownLoginId != keptHandle)
        deviceSdk().SdkLogout(m_ownLoginId);
    m_ownLoginId = 0;
}
