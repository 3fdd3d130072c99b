/*
 * Builds the device panel's table, wires its buttons to the feature panels and answers for the
 * rows those panels work on. The source model pModel holds one row per record in devices. The view
 * shows a DeviceSortFilter over pModel, so a view index goes through sourceRowOf before it names a
 * row or a record. The constructor starts the device SDK before any panel is built; the destructor
 * stops the workers, logs out every record and only then shuts the SDK down. Most button slots
 * first call settleRows, which ends a running search so that row numbers stop moving, and then
 * forward to their panel.
 */
#include "ui/LeftWidget.h"

#include "base/LocalText.h"
#include "devices/DeviceRowCells.h"
#include "devices/DeviceSortFilter.h"
#include "devices/gui/DeviceRowItems.h"
#include "devices/gui/SearchMarkCells.h"
#include "devices/gui/SearchPanel.h"
#include "devices/OnvifRow.h"
#include "devices/onvif/OnvifErrors.h"
#include "devices/session/OnvifRowLogins.h"
#include "devices/sdk/DeviceSdk.h"
#include "devices/search/OnvifMerge.h"
#include "devices/session/LoginLogout.h"
#include "maintenance/DeviceExport.h"
#include "maintenance/gui/ExportPanel.h"
#include "maintenance/gui/LoginPanel.h"
#include "maintenance/gui/MaintenancePanel.h"
#include "network/gui/BatchAddressPanel.h"
#include "network/gui/CommissionPanel.h"
#include "online/gui/OnlineUpgradePanel.h"
#include "ui_LeftWidget.h"
#include "upgrade/gui/UpgradePanel.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <cstring>

namespace {

// The header and width arrays in setupTable are declared with this size, so each lists one entry
// per column, in column order.
constexpr int COLUMN_COUNT = DEVICE_COLUMN_COUNT;
// The skin's table colours (style.ss: QTableView background and alternate-background-color):
// rows 0, 2, ... white, the others a light blue-grey, so the rows stay readable and calm.
const QColor EVEN_ROW_COLOUR(0xff, 0xff, 0xff);
const QColor ODD_ROW_COLOUR(0xee, 0xf3, 0xf8);

}   // namespace

LeftWidget::LeftWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::LeftWidget)
{
    // Must come first: every later step reaches widgets through ui.
    ui->setupUi(this);
    setupTable();
    // Connects the filter line to sortFilterModel, so it must follow setupTable, which creates
    // that proxy.
    setupFilterAndCopy();

    // The SDK is started once, before any panel that may talk to devices; SdkShutdown in the
    // destructor pairs with this call.
    deviceSdk().SdkStartup(0, 0);
    deviceSdk().SdkSetConnectPolicy(2000, 1);

    // The search panel fills pModel and devices directly, so both must exist before it is built.
    search = std::make_unique<SearchPanel>(pModel, devices, this, ui->SearchButton);
    // Inserted at the table's index plus one, so the search's line sits directly below the table.
    ui->verticalLayout->insertWidget(ui->verticalLayout->indexOf(ui->tableView) + 1, search->capLine());
    // Needs search->rangeField(), so it can only run after the search panel is built.
    placeSearchRow();
    login = std::make_unique<LoginPanel>(*this, this);
    maintenance = std::make_unique<MaintenancePanel>(*this, this);
    exporter = std::make_unique<ExportPanel>(*this, this);
    batchAddresses = std::make_unique<BatchAddressPanel>(*this, this);
    commission = std::make_unique<CommissionPanel>(*this, this);
    // onlineUpgrade is handed upgrade's worker, so upgrade must be built first.
    upgrade = std::make_unique<UpgradePanel>(*this, this, ui->FileLine, ui->tableView);
    onlineUpgrade = std::make_unique<OnlineUpgradePanel>(*this, this, upgrade->upgradeWorker());
    // The plan buttons' lambdas use commission, which is built at this point.
    setupPlanButtons();
    // A raw pointer parented to this; the destructor deletes it early, before the records are
    // logged out.
    onvifLogins = new OnvifRowLogins(*this, this);
    // After each search ends, ONVIF-only rows that are still logged out retry with the site
    // credentials, if any were given.
    connect(search.get(), &SearchPanel::ended, this, &LeftWidget::loginOnvifRowsWithSitePassword);
    connect(onvifLogins, &OnvifRowLogins::rowDone, this, &LeftWidget::showOnvifLogin);

    pMenu = new QMenu(this);
    pSelectAllAction = new QAction(tr("Select All"), this);
    pUnSelectAllAction = new QAction(tr("UnSelect All"), this);
    // Right-clicks on the table go to slotCustomContextMenu instead of a default menu.
    ui->tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->tableView, &QWidget::customContextMenuRequested, this,
            &LeftWidget::slotCustomContextMenu);
    connect(pSelectAllAction, &QAction::triggered, this, &LeftWidget::OnSelectAll);
    connect(pUnSelectAllAction, &QAction::triggered, this, &LeftWidget::OnUnSelectAll);

    // The widget filters its own events so that eventFilter can paint the white background.
    installEventFilter(this);
}

void LeftWidget::setupTable()
{
    // Starts with no rows and COLUMN_COUNT columns; rows are added only through insertDeviceRow.
    pModel = new QStandardItemModel(0, COLUMN_COUNT, this);
    // QT_TRANSLATE_NOOP only marks the headers for extraction in the "QObject" context; the
    // QObject::tr call below translates them in that same context.
    const char *const headers[COLUMN_COUNT] = {
        QT_TRANSLATE_NOOP("QObject", "NO."), QT_TRANSLATE_NOOP("QObject", "IP Address"),
        QT_TRANSLATE_NOOP("QObject", "Port"), QT_TRANSLATE_NOOP("QObject", "Destribe"),
        QT_TRANSLATE_NOOP("QObject", "Mac Address"), QT_TRANSLATE_NOOP("QObject", "CloudID"),
        QT_TRANSLATE_NOOP("QObject", "Version"), QT_TRANSLATE_NOOP("QObject", "Date"),
        QT_TRANSLATE_NOOP("QObject", "Type")};
    for (int column = 0; column < COLUMN_COUNT; ++column)
        pModel->setHeaderData(column, Qt::Horizontal, QObject::tr(headers[column]), Qt::EditRole);
    // The view shows the rows sorted and filtered; the rows themselves stay in pModel's order.
    sortFilterModel = new DeviceSortFilter(this);
    sortFilterModel->setSourceModel(pModel);
    sortFilterModel->setRowColours(EVEN_ROW_COLOUR, ODD_ROW_COLOUR);
    ui->tableView->setModel(sortFilterModel);
    // Indicator -1 means no column is sorted at first, so rows show in insertion order until a
    // header is clicked.
    ui->tableView->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    ui->tableView->setSortingEnabled(true);

    QHeaderView *header = ui->tableView->horizontalHeader();
    const int widths[COLUMN_COUNT] = {50, 120, 50, 260, 120, 120, 260, 80, 100};
    for (int column = 0; column < COLUMN_COUNT; ++column) {
        // Only the status column stretches to fill the width; every other column keeps its fixed
        // entry from widths.
        header->setSectionResizeMode(column, column == COL_STATUS ? QHeaderView::Stretch
                                                                  : QHeaderView::Fixed);
        if (column != COL_STATUS)
            ui->tableView->setColumnWidth(column, widths[column]);
    }
    ui->tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->tableView->setShowGrid(false);
    ui->tableView->setAlternatingRowColors(false);   // the proxy colours the rows as shown
    ui->tableView->verticalHeader()->hide();
    ui->tableView->resizeColumnToContents(COL_STATUS);
    // The status column's entry in widths is applied here, after the resize to its contents.
    ui->tableView->setColumnWidth(COL_STATUS, widths[COL_STATUS]);
}

void LeftWidget::setupPlanButtons()
{
    // Beside AutoconfigIP: plans that are shown and checked before anything is written.
    const int at = ui->horizontalLayout->indexOf(ui->AutoconfigIP) + 1;
    auto *importButton = new QPushButton(tr("Import Plan"), this);
    importButton->setObjectName(QStringLiteral("ImportPlanButton"));
    // Both buttons are inserted at the same index, so planButton, inserted second, lands before
    // importButton: AutoconfigIP, Address Plan, Import Plan.
    ui->horizontalLayout->insertWidget(at, importButton);
    auto *planButton = new QPushButton(tr("Address Plan"), this);
    planButton->setObjectName(QStringLiteral("AddressPlanButton"));
    ui->horizontalLayout->insertWidget(at, planButton);
    // settleRows has already ended any running search, so when the plan reports true,
    // on_SearchButton_clicked searches again instead of stopping one.
    connect(planButton, &QPushButton::clicked, this, [this] {
        settleRows();
        if (commission->planTicked(rememberedAdminPassword))
            on_SearchButton_clicked();
    });
    connect(importButton, &QPushButton::clicked, this, [this] {
        settleRows();
        if (commission->importPlan(rememberedAdminPassword))
            on_SearchButton_clicked();
    });
}

void LeftWidget::setupFilterAndCopy()
{
    auto *filterLine = new QLineEdit(this);
    filterLine->setObjectName(QStringLiteral("filterLine"));
    filterLine->setClearButtonEnabled(true);
    filterLine->setPlaceholderText(tr("Filter by address, MAC, cloud ID, version or date"));
    // Inserted at the table's own index, so the filter line sits directly above the table.
    ui->verticalLayout->insertWidget(ui->verticalLayout->indexOf(ui->tableView), filterLine);
    // Each keystroke refilters the proxy; pModel and its row numbers stay untouched.
    connect(filterLine, &QLineEdit::textChanged, sortFilterModel, &DeviceSortFilter::setFilterText);

    copyAction = new QAction(tr("Copy"), this);
    copyAction->setShortcut(QKeySequence::Copy);
    // Ctrl+C fires only while focus is in the table or its children, so the filter line's own Copy
    // keeps working.
    copyAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    ui->tableView->addAction(copyAction);
    connect(copyAction, &QAction::triggered, this, &LeftWidget::copySelectedRows);
}

int LeftWidget::sourceRowOf(const QModelIndex &index) const
{
    // Accepts both kinds of index: a proxy index is mapped to its pModel row, and a pModel index
    // is returned as it is.
    if (index.model() == sortFilterModel)
        return sortFilterModel->mapToSource(index).row();
    return index.row();
}

QString LeftWidget::selectedRowsText() const
{
    // In the order the view shows them; every cell is one line without tabs (device texts are
    // escaped), so the text pastes as one spreadsheet row per device.
    QModelIndexList rows = ui->tableView->selectionModel()->selectedRows();
    // The selection model gives rows in selection order; sorting by proxy row puts them in the
    // order shown.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QString text;
    for (const QModelIndex &index : rows) {
        // rowText reads pModel, so each shown row is first mapped back to its source row.
        const int row = sourceRowOf(index);
        QStringList cells;
        for (int column = 0; column < COLUMN_COUNT; ++column)
            cells << rowText(row, column);
        // For example, two selected rows give two lines, each made of COLUMN_COUNT cells joined by
        // tabs and ending in a newline.
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

void LeftWidget::copySelectedRows()
{
    const QString text = selectedRowsText();
    // Empty when nothing is selected; the clipboard then keeps what it held.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void LeftWidget::placeSearchRow()
{
    // Select All, Search and the range field take a row of their own above the other buttons: in
    // one row they would make the window wider than a 1280-pixel screen in the platform's own look.
    auto *searchRow = new QHBoxLayout;
    for (QWidget *button : {static_cast<QWidget *>(ui->selectAllButton), static_cast<QWidget *>(ui->SearchButton)}) {
        // Taken out of the button row first, so that each widget is laid out only by the new row.
        ui->horizontalLayout->removeWidget(button);
        searchRow->addWidget(button);
    }
    searchRow->addWidget(search->rangeField());
    // Inserted at the button row's index, so the search row sits just above it.
    ui->verticalLayout->insertLayout(ui->verticalLayout->indexOf(ui->horizontalLayout), searchRow);
}

LeftWidget::~LeftWidget()
{
    // Workers still talking to devices finish before their sessions and the SDK go away; a
    // search in progress ends at once.
    search->shutDown();
    delete onvifLogins;
    maintenance->work().waitForResetRuns();
    onlineUpgrade->shutDown();
    upgrade->shutDown();
    // takeAll empties the list; each session is logged out while the SDK is still up.
    for (const DeviceRecordList::Record &record : devices.takeAll())
        logoutDevice(*record);
    // Runs after every logout; ui is deleted next, and the unique_ptr panels are destroyed after
    // this body, in reverse order of declaration.
    deviceSdk().SdkShutdown();
    delete ui;
}

// ---- rows ----

DEV_INFO *LeftWidget::appendRow(const QList<QString> &cells, const DEV_INFO &record)
{
    // Appends at the current row count, so the new row's number equals the old count, for example
    // row 5 when 5 rows were listed.
    return insertDeviceRow(*pModel, devices, pModel->rowCount(), cells, record);
}

void LeftWidget::fillDeviceTable(SDK_CONFIG_NET_COMMON_V2 deviceSearched)
{
    search->appendSearched(deviceSearched);
}

void LeftWidget::askOnvifLogin(int row)
{
    OnvifLoginAnswer answer;
    // Returns when the log-in box is cancelled; no row is touched.
    if (!login->askOnvifLogin(row, &answer))
        return;
    QList<int> rows{row};
    // A whole-site answer is remembered for later searches and also logs in every other ONVIF-only
    // row that is still logged out.
    if (answer.wholeSite) {
        onvifSiteUser = answer.user;
        onvifSitePassword = answer.password;
        for (int other = 0; other < pModel->rowCount(); ++other) {
            const std::shared_ptr<OnvifRow> device = devices.onvif(other);
            if (other != row && search->isOnvifOnlyRow(other) && device && !device->loggedIn())
                rows << other;
        }
    }
    // showOnvifLogin sends this row to the network panel only once its log-in succeeds.
    onvifRowForPanel = row;
    loginOnvifRows(rows, answer.user, answer.password);
}

void LeftWidget::loginOnvifRows(const QList<int> &rows, const QString &user, const QString &password)
{
    for (const int row : rows)
        setCell(row, COL_STATUS, tr("Logging in..."));
    onvifLogins->start(rows, user, password);
}

void LeftWidget::loginOnvifRowsWithSitePassword()
{
    // Nothing to do until the log-in box has been given a site password.
    if (onvifSitePassword.isEmpty())
        return;
    QList<int> rows;
    for (int row = 0; row < pModel->rowCount(); ++row) {
        const std::shared_ptr<OnvifRow> device = devices.onvif(row);
        if (search->isOnvifOnlyRow(row) && device && !device->loggedIn())
            rows << row;
    }
    if (!rows.isEmpty())
        loginOnvifRows(rows, onvifSiteUser, onvifSitePassword);
}

void LeftWidget::showOnvifLogin(int row, bool loggedIn, const QString &status)
{
    const std::shared_ptr<OnvifRow> device = devices.onvif(row);
    // A result can name a row that is no longer an ONVIF row or no longer exists; such a result is
    // ignored.
    if (!device || row >= pModel->rowCount())
        return;
    setCell(row, COL_STATUS, status);
    QStandardItem *number = pModel->item(row, COL_NO);
    // On failure the row loses its tick box, and if the panel was waiting for this row, it stops
    // waiting.
    if (!loggedIn) {
        number->setCheckable(false);
        number->setData(QVariant(), Qt::CheckStateRole);
        if (row == onvifRowForPanel)
            onvifRowForPanel = -1;
        return;
    }
    const OnvifRowState state = device->state();
    const QList<QString> cells = onvifRowCells(state, row);
    // Only these columns are refreshed from the logged-in state; the number, status and
    // description cells keep their text.
    for (const int column : {COL_IP, COL_PORT, COL_MAC, COL_CLOUDID, COL_VERSION})
        setCell(row, column, cells[column]);
    // The box is added only once, so an existing tick survives a repeated log-in.
    if (!number->isCheckable()) {
        number->setCheckable(true);
        number->setCheckState(Qt::Unchecked);
    }
    QString tip = tr("An ONVIF device, logged in as %1.").arg(escapedDeviceText(state.user));
    QStandardItem *type = pModel->item(row, COL_TYPE);
    if (state.https) {
        setTypeCell(pModel, row, deviceTypeText(false, true));
        type->setIcon(QIcon());
    } else {
        // Over plain HTTP the log-in can be cracked from a capture: the row says so for as long
        // as it is listed.
        setTypeCell(pModel, row, tr("%1; plain HTTP").arg(deviceTypeText(false, true)));
        type->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
        tip += QLatin1Char('\n') + plainHttpWarningText(state.address.host);
    }
    // The same tooltip goes on every cell, so hovering anywhere on the row shows it.
    for (int column = 0; column < COLUMN_COUNT; ++column)
        pModel->item(row, column)->setToolTip(tip);
    // Only the double-clicked row reaches the network panel, and only once; the marker is cleared
    // first.
    if (row == onvifRowForPanel) {
        onvifRowForPanel = -1;
        DEV_INFO record{};
        if (copyRowRecord(row, &record))
            emit sendloginSignal(record);
    }
}

DEV_INFO *LeftWidget::rowRecord(int row) const
{
    return deviceRowRecord(*pModel, row);
}

bool LeftWidget::isRowChecked(int row) const
{
    return isDeviceRowChecked(*pModel, row);
}

int LeftWidget::rowCount() const
{
    return pModel->rowCount();
}

QList<int> LeftWidget::checkedRows() const
{
    QList<int> rows;
    for (int row = 0; row < pModel->rowCount(); ++row) {
        // A row counts only with both a tick and a record behind it.
        if (isRowChecked(row) && rowRecord(row))
            rows << row;
    }
    return rows;
}

void LeftWidget::setCell(int row, int column, const QString &text)
{
    // Rows or columns out of range are ignored, since a late status text can name a row that has
    // since gone.
    if (row >= 0 && row < pModel->rowCount() && column >= 0 && column < COLUMN_COUNT)
        pModel->setData(pModel->index(row, column), text, Qt::EditRole);
}

QString LeftWidget::rowText(int row, int column) const
{
    return pModel->index(row, column).data(Qt::EditRole).toString();
}

void LeftWidget::setRowText(int row, int column, const QString &text)
{
    setCell(row, column, text);
}

void LeftWidget::storeRecord(const DEV_INFO &record)
{
    // Writes to the row named by record.nIndex, so nIndex must still name the record's row.
    devices.modifyRow(record.nIndex, [&record](DEV_INFO &live) { live = record; });
}

void LeftWidget::setRowStatus(int row, int column, const QString &text)
{
    // The list's generation is read under the lock and carried into the queued call, which runs on
    // the user-interface thread. If a new search has replaced the list in between, the generations
    // differ and the text is dropped.
    devices.withListLock([&](uint64_t generation) {
        QMetaObject::invokeMethod(
            this,
            [this, row, column, text, generation] {
                if (generation == devices.generation())
                    setCell(row, column, text);
            },
            Qt::QueuedConnection);
    });
}

bool LeftWidget::copyRowRecord(int row, DEV_INFO *out) const
{
    return devices.copyRow(row, out);
}

// ---- search ----

void LeftWidget::on_SearchButton_clicked()
{
    search->searchOrStop();
}

void LeftWidget::settleRows()
{
    search->settle();
}

bool LeftWidget::isSearching() const
{
    return search->isSearching();
}

CSearchDeviceThread *LeftWidget::searchThread() const
{
    return search->thread();
}

void LeftWidget::stopSearch()
{
    search->nothingFound();
}

// ---- log-in and the network panel's feedback ----

void LeftWidget::on_tableView_doubleClicked(QModelIndex nIndex)
{
    // A log-in keeps the device's row: the search ends first, and the index is the view's,
    // which the search's last rows may have moved.
    const QPersistentModelIndex clicked(nIndex);
    settleRows();
    nIndex = clicked;
    // ONVIF-only rows go to the ONVIF log-in box instead of the SDK log-in.
    if (nIndex.isValid() && search->isOnvifOnlyRow(sourceRowOf(nIndex))) {
        askOnvifLogin(sourceRowOf(nIndex));
        return;
    }
    DEV_INFO record{};
    if (nIndex.isValid() && login->loginRow(sourceRowOf(nIndex), &record))
        emit sendloginSignal(record);
}

void LeftWidget::on_AddButton_clicked()
{
    settleRows();
    DEV_INFO record{};
    if (!login->askNewDevice(&record))
        return;
    // A device already listed is not listed twice: its row takes the new session and is selected.
    record.nIndex = -1;
    const int listed = rowOfDevice(record);
    if (listed >= 0) {
        DEV_INFO earlier{};
        if (copyRowRecord(listed, &earlier) && earlier.lLoginID > 0)
            logoutDevice(earlier);   // one session per user: the new one replaces it
        record.nIndex = listed;
        storeRecord(record);
        setCell(listed, COL_STATUS, tr("Login Success"));
        // The view is sorted, so the source row is mapped to the proxy before it is selected.
        ui->tableView->selectRow(sortFilterModel->mapFromSource(pModel->index(listed, 0)).row());
        emit sendloginSignal(record);
        return;
    }
    // Appended at the end even if search results arrived while the dialog was open, so that
    // every record's nIndex stays its row.
    const int row = pModel->rowCount();
    QList<QString> cells = addedRowCells(record, row);
    cells[COL_TYPE] = deviceTypeText(true, false);
    // The record is replaced with the stored copy, so its nIndex is the new row.
    record = *appendRow(cells, record);
    ui->tableView->selectRow(sortFilterModel->mapFromSource(pModel->index(row, 0)).row());
    emit sendloginSignal(record);
}

int LeftWidget::rowOfDevice(const DEV_INFO &record) const
{
    // Rows move while a search fills the table: a record taken from a row before that is found
    // again by its MAC.
    const auto sameMac = [&record](const DEV_INFO &live) {
        // Compares at most the array's length, so a MAC filling the whole array without a
        // terminator still compares.
        return std::strncmp(live.NetCommon.Mac, record.NetCommon.Mac, sizeof live.NetCommon.Mac) == 0;
    };
    DEV_INFO live{};
    // Fast path: the record's own row, when that row still holds the same MAC.
    if (copyRowRecord(record.nIndex, &live) && sameMac(live))
        return record.nIndex;
    // A record without a MAC is not searched for, since it would match every row whose MAC is also
    // empty.
    if (record.NetCommon.Mac[0] == '\0')
        return -1;
    for (int row = 0; row < pModel->rowCount(); ++row) {
        if (copyRowRecord(row, &live) && sameMac(live))
            return row;
    }
    return -1;
}

void LeftWidget::updateNetParam(DEV_INFO &devinfo)
{
    const int row = rowOfDevice(devinfo);
    if (row < 0)
        return;
    // nIndex is corrected to the row the device now holds before the record is stored.
    devinfo.nIndex = row;
    // When the row cannot be changed, the table's cells stay as they were.
    if (!devices.modifyRow(devinfo.nIndex, [&devinfo](DEV_INFO &live) { live = devinfo; }))
        return;
    setCell(devinfo.nIndex, COL_IP, fromLocalText(devinfo.szIP, sizeof devinfo.szIP));
    // The port is cast to uint32_t, so QString::number prints it as unsigned.
    setCell(devinfo.nIndex, COL_PORT, QString::number(uint32_t(devinfo.nPort)));
}

void LeftWidget::RecvpasswordInfo(QString PasswordInfo)
{
    rememberedAdminPassword = PasswordInfo;
}

// ---- the features' buttons ----

void LeftWidget::on_RebootButton_clicked()
{
    settleRows();
    maintenance->reboot();
}

void LeftWidget::on_ResetButton_clicked()
{
    settleRows();
    maintenance->reset();
}

void LeftWidget::stopResetConfig(int ret, int nIndex)
{
    maintenance->work().resetFinished(ret, nIndex);
}

void LeftWidget::on_WebButton_clicked()
{
    maintenance->openWebPages();
}

void LeftWidget::on_ExportBtn_clicked()
{
    settleRows();
    exporter->exportTable();
}

bool LeftWidget::writeToExcel(int nIndex, QString strPath)
{
    // Forwards with this panel as the table the export reads from.
    return exportDeviceRow(strPath, *this, nIndex);
}

void LeftWidget::on_AutoconfigIP_clicked()
{
    settleRows();
    // A written batch is searched again, so that the table shows the new addresses.
    if (batchAddresses->run(rememberedAdminPassword))
        on_SearchButton_clicked();
}

void LeftWidget::on_BrowseButton_clicked()
{
    upgrade->browse();
}

void LeftWidget::on_UpgradeButton_clicked()
{
    settleRows();
    upgrade->upgrade();
}

UpgradeWorker &LeftWidget::upgradeWorker()
{
    return upgrade->upgradeWorker();
}

bool LeftWidget::confirmClose()
{
    return upgrade->confirmQuit();
}

void LeftWidget::on_onLineUpgradeButton_clicked()
{
    settleRows();
    onlineUpgrade->start();
}

// ---- selection ----

void LeftWidget::on_tableView_clicked(QModelIndex nIndex)
{
    DEV_INFO record{};
    if (!nIndex.isValid())
        return;
    // The clicked index is the view's, so it is mapped to its pModel row first.
    const int row = sourceRowOf(nIndex);
    // An ONVIF-only row shows in the network panel once logged in.
    const std::shared_ptr<OnvifRow> onvif = devices.onvif(row);
    // ONVIF-only rows that are not logged in send nothing to the network panel.
    if (search->isOnvifOnlyRow(row) && !(onvif && onvif->loggedIn()))
        return;
    if (copyRowRecord(row, &record))
        emit sendDevInfoSignal(record);
}

void LeftWidget::setAllChecked(bool checked)
{
    for (int row = 0; row < pModel->rowCount(); ++row) {
        // Only checkable rows change, so rows without a tick box stay without one.
        if (pModel->item(row, COL_NO)->isCheckable())
            pModel->item(row, COL_NO)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

void LeftWidget::on_selectAllButton_clicked()
{
    OnSelectAll();
}

void LeftWidget::OnSelectAll()
{
    setAllChecked(true);
}

void LeftWidget::OnUnSelectAll()
{
    setAllChecked(false);
}

void LeftWidget::slotCustomContextMenu(QPoint CurPoint)
{
    pMenu->clear();
    // The menu opens only over a cell; a right-click on empty space shows nothing.
    if (!ui->tableView->indexAt(CurPoint).isValid())
        return;
    pMenu->addAction(pSelectAllAction);
    pMenu->addAction(pUnSelectAllAction);
    pMenu->addAction(copyAction);
    // Pops up at the global cursor position, so CurPoint is only used to test for a cell.
    pMenu->popup(QCursor::pos());
}

bool LeftWidget::eventFilter(QObject *watched, QEvent *event)
{
    // A white background whatever the style sheet says.
    if (watched == this && event->type() == QEvent::Paint) {
        QPainter painter(this);
        painter.setBrush(Qt::white);
        painter.setPen(Qt::white);
        painter.drawRect(rect());
    }
    return QWidget::eventFilter(watched, event);
}
