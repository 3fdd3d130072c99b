#pragma once
// The device panel: the device table, the device operation buttons and the device list. It opens
// the device SDK for the whole program when built and shuts it down when destroyed.
//
// The table and the widgets belong to the user-interface thread. Worker threads reach the panel
// through instance() and use only setRowStatus and copyRowRecord (and deviceList()).
#include "devices/DeviceList.h"
#include "devices/records/DeviceRecords.h"

#include <QModelIndex>
#include <QPoint>
#include <QString>
#include <QWidget>

class CResetConfigThread;
class CSearchDeviceThread;
class QAction;
class QMenu;
class QStandardItemModel;

namespace Ui {
class LeftWidget;
}

class LeftWidget : public QWidget {
    Q_OBJECT
public:
    explicit LeftWidget(QWidget *parent = nullptr);
    ~LeftWidget() override;

    // The one device panel, or nullptr before it is built and after it is gone.
    static LeftWidget *instance();

    // Row operations for any thread. The text reaches the table on the user-interface thread,
    // in the order the calls were made; a text meant for a list that a new search has since
    // replaced is dropped.
    void setRowStatus(int row, int column, const QString &text);
    bool copyRowRecord(int row, DEV_INFO *out) const;

    DeviceList &deviceList() { return devices; }
    QStandardItemModel *model() const { return pModel; }
    // The record whose address row's column-0 cell holds; user-interface thread only.
    DEV_INFO *rowRecord(int row) const;
    bool isRowChecked(int row) const;
    QString adminPassword() const { return strAdminPassword; }
    CSearchDeviceThread *searchThread() const { return pSearchThread; }

signals:
    void sendDevInfoSignal(DEV_INFO &devinfo);
    void sendloginSignal(DEV_INFO &devinfo);

public slots:
    void on_SearchButton_clicked();
    void fillDeviceTable(SDK_CONFIG_NET_COMMON_V2 deviceSearched);
    void stopSearch();
    void stopResetConfig(int ret, int nIndex);
    void updateNetParam(DEV_INFO &devinfo);
    void on_selectAllButton_clicked();
    void on_AddButton_clicked();
    void on_WebButton_clicked();
    void on_RebootButton_clicked();
    void on_ResetButton_clicked();
    void on_tableView_doubleClicked(QModelIndex nIndex);
    void on_tableView_clicked(QModelIndex nIndex);
    void on_ExportBtn_clicked();
    void on_BrowseButton_clicked();
    void on_UpgradeButton_clicked();
    void on_onLineUpgradeButton_clicked();
    void slotCustomContextMenu(QPoint CurPoint);
    void OnSelectAll();
    void OnUnSelectAll();
    bool writeToExcel(int nIndex, QString strPath);
    void on_AutoconfigIP_clicked();
    void RecvpasswordInfo(QString PasswordInfo);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupTable();
    // Appends a row for record (cells already filled by the caller) and stores the record.
    DEV_INFO *appendRow(const QList<QString> &cells, const DEV_INFO &record);
    void setCell(int row, int column, const QString &text);
    void setAllChecked(bool checked);
    QList<int> checkedRows() const;
    void logoutAndClearList();
    void startResetRun(const DEV_INFO &record);
    void storeRecord(const DEV_INFO &record);

    QStandardItemModel *pModel = nullptr;
    CSearchDeviceThread *pSearchThread = nullptr;
    CResetConfigThread *pResetThread = nullptr;
    QString strAppPath;
    QMenu *pMenu = nullptr;
    QAction *pSelectAllAction = nullptr;
    QAction *pUnSelectAllAction = nullptr;
    DeviceList devices;          // the records of the rows, guarded by the device-list lock
    QString strAdminPassword;    // the network panel's password field, for batch assignment
    Ui::LeftWidget *ui;
};
