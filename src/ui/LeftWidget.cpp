#include "ui/LeftWidget.h"

#include "app/AppConfig.h"
#include "base/Ipv4Address.h"
#include "base/LocalText.h"
#include "devices/DeviceRowCells.h"
#include "devices/DeviceSortFilter.h"
#include "devices/gui/SearchMarkCells.h"
#include "devices/sdk/DeviceSdk.h"
#include "devices/sdk/SearchRanges.h"
#include "devices/search/CSearchDeviceThread.h"
#include "devices/search/LiveSearchOrder.h"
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
#include "widgets/CMessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QUrl>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QTimer>
#include <cstring>

namespace {

constexpr int COLUMN_COUNT = DEVICE_COLUMN_COUNT;
// Data of an ONVIF-only row's first cell: its web address, and the mark itself.
constexpr int kOnvifWebAddressRole = Qt::UserRole + 1;
constexpr int kOnvifOnlyRole = Qt::UserRole + 2;

constexpr int SEARCH_WAIT_MS = 5000;
// The skin's table colours (style.ss: QTableView background and alternate-background-color):
// rows 0, 2, ... white, the others a light blue-grey, so the rows stay readable and calm.
const QColor EVEN_ROW_COLOUR(0xff, 0xff, 0xff);
const QColor ODD_ROW_COLOUR(0xee, 0xf3, 0xf8);
// How often the Search button's remaining wait and the NO. column catch up while rows arrive.
constexpr int SEARCH_CLOCK_MS = 100;

} // namespace

LeftWidget::LeftWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::LeftWidget)
{
    ui->setupUi(this);
    strAppPath = applicationDir();
    setupTable();
    setupSearchCapLine();
    setupFilterAndCopy();
    setupSearchRangeField();

    deviceSdk().SdkStartup(0, 0);
    deviceSdk().SdkSetConnectPolicy(2000, 1);

    pSearchThread = new CSearchDeviceThread;
    pSearchThread->nSearchTime = SEARCH_WAIT_MS;
    registerSearchRecordMetaType();
    // Rows come as the devices answer; the worker's final list is the same and is not used.
    connect(pSearchThread, &CSearchDeviceThread::deviceAnswered, this, &LeftWidget::addSearchAnswer);
    connect(pSearchThread, &CSearchDeviceThread::waitEndsIn, this, &LeftWidget::setSearchWaitLeft);
    connect(pSearchThread, &QThread::finished, this, &LeftWidget::searchEnded);
    connect(pSearchThread, &CSearchDeviceThread::stop, this, &LeftWidget::stopSearch);
    connect(pSearchThread, &CSearchDeviceThread::capReached, this, &LeftWidget::showSearchCap);
    connect(pSearchThread, &CSearchDeviceThread::onvifDeviceFound, this, &LeftWidget::addOnvifDevice);
    liveOrder = std::make_unique<LiveSearchOrder>();
    searchClock = new QTimer(this);
    searchClock->setInterval(SEARCH_CLOCK_MS);
    connect(searchClock, &QTimer::timeout, this, &LeftWidget::tickSearchClock);

    login = std::make_unique<LoginPanel>(*this, this);
    maintenance = std::make_unique<MaintenancePanel>(*this, this);
    exporter = std::make_unique<ExportPanel>(*this, this);
    batchAddresses = std::make_unique<BatchAddressPanel>(*this, this);
    commission = std::make_unique<CommissionPanel>(*this, this);
    upgrade = std::make_unique<UpgradePanel>(*this, this, ui->FileLine, ui->tableView);
    onlineUpgrade = std::make_unique<OnlineUpgradePanel>(*this, this, upgrade->upgradeWorker());
    setupPlanButtons();

    pMenu = new QMenu(this);
    pSelectAllAction = new QAction(tr("Select All"), this);
    pUnSelectAllAction = new QAction(tr("UnSelect All"), this);
    ui->tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->tableView, &QWidget::customContextMenuRequested, this,
            &LeftWidget::slotCustomContextMenu);
    connect(pSelectAllAction, &QAction::triggered, this, &LeftWidget::OnSelectAll);
    connect(pUnSelectAllAction, &QAction::triggered, this, &LeftWidget::OnUnSelectAll);

    installEventFilter(this);
}

void LeftWidget::setupTable()
{
    pModel = new QStandardItemModel(0, COLUMN_COUNT, this);
    const char *const headers[COLUMN_COUNT] = {
        QT_TRANSLATE_NOOP("QObject", "NO."),        QT_TRANSLATE_NOOP("QObject", "IP Address"),
        QT_TRANSLATE_NOOP("QObject", "Port"),       QT_TRANSLATE_NOOP("QObject", "Destribe"),
        QT_TRANSLATE_NOOP("QObject", "Mac Address"), QT_TRANSLATE_NOOP("QObject", "CloudID"),
        QT_TRANSLATE_NOOP("QObject", "Version"),    QT_TRANSLATE_NOOP("QObject", "Date"),
        QT_TRANSLATE_NOOP("QObject", "Type")};
    for (int column = 0; column < COLUMN_COUNT; ++column)
        pModel->setHeaderData(column, Qt::Horizontal, QObject::tr(headers[column]), Qt::EditRole);
    // The view shows the rows sorted and filtered; the rows themselves stay in pModel's order.
    sortFilterModel = new DeviceSortFilter(this);
    sortFilterModel->setSourceModel(pModel);
    sortFilterModel->setRowColours(EVEN_ROW_COLOUR, ODD_ROW_COLOUR);
    ui->tableView->setModel(sortFilterModel);
    ui->tableView->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    ui->tableView->setSortingEnabled(true);

    QHeaderView *header = ui->tableView->horizontalHeader();
    const int widths[COLUMN_COUNT] = {50, 120, 50, 260, 120, 120, 260, 80, 100};
    for (int column = 0; column < COLUMN_COUNT; ++column) {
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
    ui->tableView->setColumnWidth(COL_STATUS, widths[COL_STATUS]);
}

void LeftWidget::setupPlanButtons()
{
    // Beside AutoconfigIP: plans that are shown and checked before anything is written.
    const int at = ui->horizontalLayout->indexOf(ui->AutoconfigIP) + 1;
    auto *importButton = new QPushButton(tr("Import Plan"), this);
    importButton->setObjectName(QStringLiteral("ImportPlanButton"));
    ui->horizontalLayout->insertWidget(at, importButton);
    auto *planButton = new QPushButton(tr("Address Plan"), this);
    planButton->setObjectName(QStringLiteral("AddressPlanButton"));
    ui->horizontalLayout->insertWidget(at, planButton);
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
    filterLine = new QLineEdit(this);
    filterLine->setObjectName(QStringLiteral("filterLine"));
    filterLine->setClearButtonEnabled(true);
    filterLine->setPlaceholderText(tr("Filter by address, MAC, cloud ID, version or date"));
    ui->verticalLayout->insertWidget(ui->verticalLayout->indexOf(ui->tableView), filterLine);
    connect(filterLine, &QLineEdit::textChanged, sortFilterModel, &DeviceSortFilter::setFilterText);

    copyAction = new QAction(tr("Copy"), this);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    ui->tableView->addAction(copyAction);
    connect(copyAction, &QAction::triggered, this, &LeftWidget::copySelectedRows);
}

int LeftWidget::sourceRowOf(const QModelIndex &index) const
{
    if (index.model() == sortFilterModel)
        return sortFilterModel->mapToSource(index).row();
    return index.row();
}

QString LeftWidget::selectedRowsText() const
{
    // In the order the view shows them; every cell is one line without tabs (device texts are
    // escaped), so the text pastes as one spreadsheet row per device.
    QModelIndexList rows = ui->tableView->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QString text;
    for (const QModelIndex &index : rows) {
        const int row = sourceRowOf(index);
        QStringList cells;
        for (int column = 0; column < COLUMN_COUNT; ++column)
            cells << rowText(row, column);
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

void LeftWidget::copySelectedRows()
{
    const QString text = selectedRowsText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void LeftWidget::setupSearchCapLine()
{
    // Right under the table, where the installer looks for the devices: a search that hit its
    // limit says so without stopping anyone.
    searchCapLine = new QLabel(this);
    searchCapLine->setObjectName(QStringLiteral("searchCapLine"));
    searchCapLine->setWordWrap(true);
    searchCapLine->setStyleSheet(QStringLiteral("color: rgb(180, 0, 0);"));
    searchCapLine->hide();
    ui->verticalLayout->insertWidget(ui->verticalLayout->indexOf(ui->tableView) + 1, searchCapLine);
}

void LeftWidget::setupSearchRangeField()
{
    // Beside Search: devices behind routers never hear the broadcast, so the search can also be
    // sent to address ranges one by one. The field starts with the setting's ranges. Select All,
    // Search and the field take a row of their own above the other buttons: in one row they would
    // make the window wider than a 1280-pixel screen in the platform's own look.
    auto *searchRow = new QHBoxLayout;
    for (QWidget *button : {static_cast<QWidget *>(ui->selectAllButton), static_cast<QWidget *>(ui->SearchButton)}) {
        ui->horizontalLayout->removeWidget(button);
        searchRow->addWidget(button);
    }
    ui->verticalLayout->insertLayout(ui->verticalLayout->indexOf(ui->horizontalLayout), searchRow);
    searchRangeField = new QLineEdit(this);
    searchRangeField->setObjectName(QStringLiteral("searchRangeField"));
    searchRangeField->setPlaceholderText(tr("Ranges, e.g. 10.1.2.1-254, 10.1.3.0/24"));
    searchRangeField->setToolTip(
        tr("The search is also sent to each of these addresses (at most %1): addresses, ranges "
           "FIRST-LAST and networks ADDRESS/BITS, separated by commas. Leave empty to search the "
           "local network only.")
            .arg(kMaxSearchRangeAddresses));
    searchRangeField->setText(searchRangesSetting());
    searchRangeField->setMinimumWidth(160);
    searchRow->addWidget(searchRangeField);
}

LeftWidget::~LeftWidget()
{
    // Workers still talking to devices finish before their sessions and the SDK go away; a
    // search in progress ends at once.
    pSearchThread->requestStop();
    pSearchThread->wait();
    delete pSearchThread;
    maintenance->work().waitForResetRuns();
    onlineUpgrade->shutDown();
    upgrade->shutDown();
    for (const DeviceRecordList::Record &record : devices.takeAll())
        logoutDevice(*record);
    deviceSdk().SdkShutdown();
    delete ui;
}

// ---- rows ----

DEV_INFO *LeftWidget::appendRow(const QList<QString> &cells, const DEV_INFO &record)
{
    return insertRow(pModel->rowCount(), cells, record);
}

DEV_INFO *LeftWidget::insertRow(int row, const QList<QString> &cells, const DEV_INFO &record)
{
    QList<QStandardItem *> items;
    for (int column = 0; column < COLUMN_COUNT; ++column) {
        auto *item = new QStandardItem;
        item->setData(cells.value(column), Qt::EditRole);
        items << item;
    }
    items[COL_NO]->setCheckable(true);
    items[COL_NO]->setCheckState(Qt::Unchecked);
    DEV_INFO *stored = devices.insert(row, record);
    items[COL_NO]->setData(QVariant::fromValue(qulonglong(quintptr(stored))), Qt::UserRole);
    pModel->insertRow(row, items);
    return stored;
}

void LeftWidget::addSearchAnswer(SDK_CONFIG_NET_COMMON_V2 answer)
{
    if (!searching)
        return;   // a late answer of a search that has already ended
    const LiveSearchOrder::Place place = liveOrder->add(answer);
    if (place.row < 0)
        return;
    bool ticked = false;
    if (place.removedRow >= 0) {
        // The device answered again: its row takes the latest answer, in that answer's place.
        ticked = isRowChecked(place.removedRow);
        if (const DeviceRecordList::Record earlier = devices.remove(place.removedRow))
            logoutDevice(*earlier);
        pModel->removeRow(place.removedRow);
        staleNumbersFrom = std::min(staleNumbersFrom, place.removedRow);
    }
    QList<QString> cells = searchRowCells(answer, place.row);
    cells[COL_TYPE] = deviceTypeText(true, false);
    insertRow(place.row, cells, DevInfoFromSearchRecord(answer, place.row));
    markSearchedRow(pModel, place.row, answer);
    if (ticked)
        pModel->item(place.row, COL_NO)->setCheckState(Qt::Checked);
    if (place.row + 1 < pModel->rowCount())
        staleNumbersFrom = std::min(staleNumbersFrom, place.row + 1);
    setCursor(Qt::ArrowCursor);
}

void LeftWidget::renumberStaleRows()
{
    const int rows = pModel->rowCount();
    const int from = staleNumbersFrom;
    staleNumbersFrom = INT_MAX;
    if (from >= rows)
        return;
    // One change for the whole column: a sort or a filter then works once, not once a row.
    {
        const QSignalBlocker quiet(pModel);
        for (int row = from; row < rows; ++row)
            pModel->item(row, COL_NO)->setData(QString::number(row + 1), Qt::EditRole);
    }
    emit pModel->dataChanged(pModel->index(from, COL_NO), pModel->index(rows - 1, COL_NO),
                             {Qt::DisplayRole, Qt::EditRole});
}

void LeftWidget::fillDeviceTable(SDK_CONFIG_NET_COMMON_V2 deviceSearched)
{
    ui->SearchButton->setEnabled(true);
    const int row = pModel->rowCount();
    QList<QString> cells = searchRowCells(deviceSearched, row);
    cells[COL_TYPE] = deviceTypeText(true, false);
    appendRow(cells, DevInfoFromSearchRecord(deviceSearched, row));
    markSearchedRow(pModel, row, deviceSearched);
    setCursor(Qt::ArrowCursor);
}

void LeftWidget::addOnvifDevice(OnvifDevice device, bool alsoSearched)
{
    if (alsoSearched) {
        const QString address = ipv4Text(device.address);
        for (int row = 0; row < pModel->rowCount(); ++row) {
            if (rowText(row, COL_IP) == address && !isOnvifOnlyRow(row))
                setTypeCell(pModel, row, deviceTypeText(true, true));
        }
        return;
    }
    // A device only ONVIF answered: listed, but it speaks none of our protocol, so it cannot be
    // ticked for the buttons, logged in or shown in the network panel. A double-click opens its
    // web address.
    const int row = pModel->rowCount();
    QList<QString> cells(COLUMN_COUNT);
    cells[COL_NO] = QString::number(row + 1);
    cells[COL_IP] = ipv4Text(device.address);
    cells[COL_STATUS] = onvifDescription(device);
    cells[COL_TYPE] = deviceTypeText(false, true);
    DEV_INFO record{};
    record.nIndex = row;
    const QByteArray address = cells[COL_IP].toLatin1();
    memcpy(record.szIP, address.constData(), std::min(size_t(address.size()), sizeof record.szIP - 1));
    appendRow(cells, record);
    QStandardItem *number = pModel->item(row, COL_NO);
    number->setCheckable(false);
    number->setData(QVariant(), Qt::CheckStateRole);
    number->setData(device.webAddress, kOnvifWebAddressRole);
    number->setData(true, kOnvifOnlyRole);
    const QString tip = device.webAddress.isEmpty()
                            ? tr("An ONVIF device: it does not answer this program's own protocol.")
                            : tr("An ONVIF device: it does not answer this program's own protocol. "
                                 "Double-click to open %1.").arg(escapedDeviceText(device.webAddress));
    for (int column = 0; column < COLUMN_COUNT; ++column)
        pModel->item(row, column)->setToolTip(tip);
}

bool LeftWidget::isOnvifOnlyRow(int row) const
{
    const QStandardItem *item = pModel->item(row, COL_NO);
    return item && item->data(kOnvifOnlyRole).toBool();
}

DEV_INFO *LeftWidget::rowRecord(int row) const
{
    if (row < 0 || row >= pModel->rowCount())
        return nullptr;
    const QVariant address = pModel->item(row, COL_NO)->data(Qt::UserRole);
    return address.isValid() ? reinterpret_cast<DEV_INFO *>(quintptr(address.toULongLong()))
                             : nullptr;
}

bool LeftWidget::isRowChecked(int row) const
{
    const QStandardItem *item = pModel->item(row, COL_NO);
    return item && item->isCheckable() && item->checkState() == Qt::Checked;
}

int LeftWidget::rowCount() const
{
    return pModel->rowCount();
}

QList<int> LeftWidget::checkedRows() const
{
    QList<int> rows;
    for (int row = 0; row < pModel->rowCount(); ++row) {
        if (isRowChecked(row) && rowRecord(row))
            rows << row;
    }
    return rows;
}

void LeftWidget::setCell(int row, int column, const QString &text)
{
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
    devices.modifyRow(record.nIndex, [&record](DEV_INFO &live) { live = record; });
}

void LeftWidget::setRowStatus(int row, int column, const QString &text)
{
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
    if (searching) {
        stopSearchEarly();
        return;
    }
    // A search logs out and frees every listed device; a reset run or an upgrade still working
    // on one of them would lose its session half-way.
    if (devices.jobsRunning()) {
        CMessageBox::information(window(), tr("Prompt"),
                                 tr("Devices in the list are still being reset or upgraded. "
                                    "Search again when they have finished."),
                                 tr("OK"));
        return;
    }
    std::vector<uint32_t> rangeAddresses;
    QString rangeProblem;
    if (!parseSearchRanges(searchRangeField->text(), &rangeAddresses, &rangeProblem)) {
        CMessageBox::information(window(), tr("Prompt"),
                                 tr("The search ranges cannot be used: %1").arg(rangeProblem),
                                 tr("OK"));
        searchRangeField->setFocus();
        return;
    }
    pSearchThread->rangeAddresses = std::move(rangeAddresses);
    logoutAndClearList();
    searchCapLine->hide();
    liveOrder->clear();
    staleNumbersFrom = INT_MAX;
    searching = true;
    searchIdleText = ui->SearchButton->text();
    searchEndsAt = QDeadlineTimer(pSearchThread->nSearchTime);
    showSearchWaitLeft();
    searchClock->start();
    pSearchThread->startSearch();
    setCursor(Qt::WaitCursor);
}

void LeftWidget::stopSearchEarly()
{
    // Whatever has answered stays listed; the button waits for the worker to end.
    pSearchThread->requestStop();
    ui->SearchButton->setEnabled(false);
}

void LeftWidget::settleRows()
{
    if (!searching)
        return;
    pSearchThread->requestStop();
    pSearchThread->wait();
    // The answers and the end the worker has sent are taken in now, in order.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void LeftWidget::setSearchWaitLeft(int remainingMs)
{
    searchEndsAt = QDeadlineTimer(remainingMs);
    showSearchWaitLeft();
}

void LeftWidget::showSearchWaitLeft()
{
    const qint64 seconds = (searchEndsAt.remainingTime() + 999) / 1000;
    ui->SearchButton->setText(tr("Stop (%1 s)").arg(seconds));
}

void LeftWidget::tickSearchClock()
{
    renumberStaleRows();
    showSearchWaitLeft();
}

void LeftWidget::searchEnded()
{
    if (!searching)
        return;
    searching = false;
    searchClock->stop();
    renumberStaleRows();
    liveOrder->clear();
    ui->SearchButton->setText(searchIdleText);
    ui->SearchButton->setEnabled(true);
    setCursor(Qt::ArrowCursor);
}

void LeftWidget::logoutAndClearList()
{
    for (const DeviceRecordList::Record &record : devices.takeAll())
        logoutDevice(*record);
    pModel->removeRows(0, pModel->rowCount());
}

void LeftWidget::stopSearch()
{
    // Nothing was found; the worker's end (searchEnded) puts the button back.
    setCursor(Qt::ArrowCursor);
}

void LeftWidget::showSearchCap(int listed)
{
    searchCapLine->setText(searchCapText(listed));
    searchCapLine->show();
}

// ---- log-in and the network panel's feedback ----

void LeftWidget::on_tableView_doubleClicked(QModelIndex nIndex)
{
    // A log-in keeps the device's row: the search ends first, and the index is the view's,
    // which the search's last rows may have moved.
    const QPersistentModelIndex clicked(nIndex);
    settleRows();
    nIndex = clicked;
    if (nIndex.isValid() && isOnvifOnlyRow(sourceRowOf(nIndex))) {
        const QUrl web(pModel->item(sourceRowOf(nIndex), COL_NO)->data(kOnvifWebAddressRole).toString());
        if (web.isValid() && (web.scheme() == QLatin1String("http") || web.scheme() == QLatin1String("https")))
            QDesktopServices::openUrl(web);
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
        ui->tableView->selectRow(sortFilterModel->mapFromSource(pModel->index(listed, 0)).row());
        emit sendloginSignal(record);
        return;
    }
    // Appended at the end even if search results arrived while the dialog was open, so that
    // every record's nIndex stays its row.
    const int row = pModel->rowCount();
    QList<QString> cells = addedRowCells(record, row);
    cells[COL_TYPE] = deviceTypeText(true, false);
    record = *appendRow(cells, record);
    ui->tableView->selectRow(sortFilterModel->mapFromSource(pModel->index(row, 0)).row());
    emit sendloginSignal(record);
}

int LeftWidget::rowOfDevice(const DEV_INFO &record) const
{
    // Rows move while a search fills the table: a record taken from a row before that is found
    // again by its MAC.
    const auto sameMac = [&record](const DEV_INFO &live) {
        return std::strncmp(live.NetCommon.Mac, record.NetCommon.Mac, sizeof live.NetCommon.Mac) == 0;
    };
    DEV_INFO live{};
    if (copyRowRecord(record.nIndex, &live) && sameMac(live))
        return record.nIndex;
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
    devinfo.nIndex = row;
    if (!devices.modifyRow(devinfo.nIndex, [&devinfo](DEV_INFO &live) { live = devinfo; }))
        return;
    setCell(devinfo.nIndex, COL_IP, fromLocalText(devinfo.szIP, sizeof devinfo.szIP));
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
    if (nIndex.isValid() && !isOnvifOnlyRow(sourceRowOf(nIndex)) && copyRowRecord(sourceRowOf(nIndex), &record))
        emit sendDevInfoSignal(record);
}

void LeftWidget::setAllChecked(bool checked)
{
    for (int row = 0; row < pModel->rowCount(); ++row) {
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
    if (!ui->tableView->indexAt(CurPoint).isValid())
        return;
    pMenu->addAction(pSelectAllAction);
    pMenu->addAction(pUnSelectAllAction);
    pMenu->addAction(copyAction);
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
