#pragma once
// The device panel: the device table, the device operation buttons and the device list. It opens
// the device SDK for the whole program when built and shuts it down when destroyed.
//
// The panel owns the table; the live search (SearchPanel) fills it, and each button's work is a
// feature's (log-in and add, maintenance, export, batch addresses, upgrade, online upgrade), which
// reaches the rows through the DeviceTable the panel implements. A slot here only forwards.
//
// The table and the widgets belong to the user-interface thread. Worker threads reach the panel
// through the DeviceTable their feature was given and use only setRowStatus, copyRowRecord,
// storeRecord and records().
#include "devices/DeviceRecordList.h"
#include "devices/DeviceTable.h"
#include "devices/records/DeviceRecords.h"

#include <QModelIndex>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <memory>

class BatchAddressPanel;
class CommissionPanel;
class CSearchDeviceThread;
class DeviceSortFilter;
class ExportPanel;
class LoginPanel;
class MaintenancePanel;
class OnvifRowLogins;
class OnlineUpgradePanel;
class QAction;
class QMenu;
class QStandardItemModel;
class SearchPanel;
class UpgradePanel;
class UpgradeWorker;

namespace Ui {
class LeftWidget;
}

class LeftWidget : public QWidget, public DeviceTable {
    Q_OBJECT
public:
    explicit LeftWidget(QWidget *parent = nullptr);
    ~LeftWidget() override;

    // DeviceTable. setRowStatus, copyRowRecord, storeRecord and records are for any
    // thread; setRowStatus's text reaches the table on the user-interface thread, in the order
    // the calls were made, and a text meant for a list that a new search has since replaced is
    // dropped.
    int rowCount() const override;
    QList<int> checkedRows() const override;
    QString rowText(int row, int column) const override;
    void setRowText(int row, int column, const QString &text) override;
    bool copyRowRecord(int row, DEV_INFO *out) const override;
    void storeRecord(const DEV_INFO &record) override;
    void setRowStatus(int row, int column, const QString &text) override;
    DeviceRecordList &records() override { return devices; }
    // Ends a search that is still filling the table (keeping what it found), so that the rows
    // keep their numbers from here on. Every button that works on rows calls it first.
    void settleRows() override;
    // A search is running: rows are still coming, the Search button stops it.
    bool isSearching() const;
    QStandardItemModel *model() const { return pModel; }
    // What the view shows: pModel sorted and filtered. Its indexes map to rows with sourceRowOf.
    DeviceSortFilter *sortFilter() const { return sortFilterModel; }
    int sourceRowOf(const QModelIndex &index) const;
    // The selected rows, in the view's order, as tab-separated lines (what Copy puts on the clipboard).
    QString selectedRowsText() const;
    void copySelectedRows();
    CommissionPanel *commissionPanel() const { return commission.get(); }
    // The record whose address row's column-0 cell holds; user-interface thread only.
    DEV_INFO *rowRecord(int row) const;
    bool isRowChecked(int row) const;
    QString adminPassword() const { return rememberedAdminPassword; }
    CSearchDeviceThread *searchThread() const;
    // The firmware upgrade worker; the online upgrade runs its installs through it.
    UpgradeWorker &upgradeWorker();
    // Asked before the main window closes: false when the user wants the program to go on
    // (devices are still being upgraded).
    bool confirmClose();

signals:
    void sendDevInfoSignal(DEV_INFO &devinfo);
    void sendloginSignal(DEV_INFO &devinfo);

public slots:
    void on_SearchButton_clicked();
    // Appends a searched device's row at the end.
    void fillDeviceTable(SDK_CONFIG_NET_COMMON_V2 deviceSearched);
    // A search that found nothing: the arrow cursor again.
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
    // An ONVIF row's log-in ended: logged in, it shows its cells and can be ticked.
    void showOnvifLogin(int row, bool loggedIn, const QString &status);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupTable();
    void setupFilterAndCopy();
    void placeSearchRow();
    void setupPlanButtons();
    // ONVIF log-ins run off the user-interface thread (OnvifRowLogins); rows: ONVIF-only rows.
    void loginOnvifRows(const QList<int> &rows, const QString &user, const QString &password);
    void askOnvifLogin(int row);
    // Logs the ONVIF-only rows not logged in yet in with the site password, if one was given.
    void loginOnvifRowsWithSitePassword();
    // Appends a row for record (cells already filled by the caller) and stores the record.
    DEV_INFO *appendRow(const QList<QString> &cells, const DEV_INFO &record);
    // The row that now holds record's device (its nIndex, or found by MAC); -1 when none.
    int rowOfDevice(const DEV_INFO &record) const;
    void setCell(int row, int column, const QString &text);
    void setAllChecked(bool checked);

    QStandardItemModel *pModel = nullptr;
    DeviceSortFilter *sortFilterModel = nullptr;
    QAction *copyAction = nullptr;
    QMenu *pMenu = nullptr;
    QAction *pSelectAllAction = nullptr;
    QAction *pUnSelectAllAction = nullptr;
    DeviceRecordList devices;          // the records of the rows, guarded by the device-list lock
    QString rememberedAdminPassword;   // the network panel's password field, for batch assignment
    // The site's ONVIF credentials, once the log-in box was told to use them for every ONVIF
    // device: the ONVIF-only rows of later searches log in with them. Kept in memory only.
    QString onvifSiteUser, onvifSitePassword;
    int onvifRowForPanel = -1;   // the double-clicked ONVIF row: the network panel shows it once logged in
    Ui::LeftWidget *ui;

    // The search and the features behind the buttons; they go before the rows they work on.
    std::unique_ptr<SearchPanel> search;
    std::unique_ptr<LoginPanel> login;
    std::unique_ptr<MaintenancePanel> maintenance;
    std::unique_ptr<ExportPanel> exporter;
    std::unique_ptr<BatchAddressPanel> batchAddresses;
    std::unique_ptr<CommissionPanel> commission;
    std::unique_ptr<UpgradePanel> upgrade;
    std::unique_ptr<OnlineUpgradePanel> onlineUpgrade;
    OnvifRowLogins *onvifLogins = nullptr;
};
