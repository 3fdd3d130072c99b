#include "devices/gui/SearchPanel.h"

#include "base/Ipv4Address.h"
#include "base/LocalText.h"
#include "devices/DeviceRecordList.h"
#include "devices/DeviceRowCells.h"
#include "devices/OnvifRow.h"
#include "devices/gui/DeviceRowItems.h"
#include "devices/gui/SearchMarkCells.h"
#include "devices/sdk/SearchRanges.h"
#include "devices/search/CSearchDeviceThread.h"
#include "devices/search/LiveSearchOrder.h"
#include "devices/search/OnvifMerge.h"
#include "devices/session/LoginLogout.h"
#include "widgets/CMessageBox.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace {

constexpr int SEARCH_WAIT_MS = 5000;
// How often the Search button's remaining wait and the NO. column catch up while rows arrive.
constexpr int SEARCH_CLOCK_MS = 100;
// Data of an ONVIF-only row's first cell: its web address, and the mark itself.
constexpr int kOnvifOnlyRole = Qt::UserRole + 2;

}   // namespace

SearchPanel::SearchPanel(QStandardItemModel *model, DeviceRecordList &records, QWidget *panel,
                         QPushButton *searchButton)
    : model(model), records(records), panel(panel), searchButton(searchButton)
{
    createCapLine();
    createRangeField();

    searchThread = new CSearchDeviceThread;
    searchThread->nSearchTime = SEARCH_WAIT_MS;
    registerSearchRecordMetaType();
    // Rows come as the devices answer; the worker's final list is the same and is not used.
    connect(searchThread, &CSearchDeviceThread::deviceAnswered, this, &SearchPanel::addSearchAnswer);
    connect(searchThread, &CSearchDeviceThread::waitEndsIn, this, &SearchPanel::setSearchWaitLeft);
    connect(searchThread, &QThread::finished, this, &SearchPanel::searchEnded);
    connect(searchThread, &CSearchDeviceThread::stop, this, &SearchPanel::nothingFound);
    connect(searchThread, &CSearchDeviceThread::capReached, this, &SearchPanel::showSearchCap);
    connect(searchThread, &CSearchDeviceThread::onvifDeviceFound, this, &SearchPanel::addOnvifDevice);
    liveOrder = std::make_unique<LiveSearchOrder>();
    searchClock = new QTimer(this);
    searchClock->setInterval(SEARCH_CLOCK_MS);
    connect(searchClock, &QTimer::timeout, this, &SearchPanel::tickSearchClock);
}

SearchPanel::~SearchPanel()
{
    shutDown();
    delete searchThread;
}

void SearchPanel::shutDown()
{
    searchThread->requestStop();
    searchThread->wait();
}

void SearchPanel::createCapLine()
{
    // Right under the table, where the installer looks for the devices: a search that hit its
    // limit says so without stopping anyone.
    m_capLine = new QLabel(panel);
    m_capLine->setObjectName(QStringLiteral("searchCapLine"));
    m_capLine->setWordWrap(true);
    m_capLine->setStyleSheet(QStringLiteral("color: rgb(180, 0, 0);"));
    m_capLine->hide();
}

void SearchPanel::createRangeField()
{
    // Beside Search: devices behind routers never hear the broadcast, so the search can also be
    // sent to address ranges one by one. The field starts with the setting's ranges.
    m_rangeField = new QLineEdit(panel);
    m_rangeField->setObjectName(QStringLiteral("searchRangeField"));
    m_rangeField->setPlaceholderText(tr("Ranges, e.g. 10.1.2.1-254, 10.1.3.0/24"));
    m_rangeField->setToolTip(
        tr("The search is also sent to each of these addresses (at most %1): addresses, ranges "
           "FIRST-LAST and networks ADDRESS/BITS, separated by commas. Leave empty to search the "
           "local network only.")
            .arg(kMaxSearchRangeAddresses));
    m_rangeField->setText(searchRangesSetting());
    m_rangeField->setMinimumWidth(160);
}

void SearchPanel::searchOrStop()
{
    if (searching) {
        // Whatever has answered stays listed; the button waits for the worker to end.
        searchThread->requestStop();
        searchButton->setEnabled(false);
        return;
    }
    // A search logs out and frees every listed device; a reset run or an upgrade still working
    // on one of them would lose its session half-way.
    if (records.jobsRunning()) {
        CMessageBox::information(panel->window(), tr("Prompt"),
                                 tr("Devices in the list are still being reset or upgraded. "
                                    "Search again when they have finished."),
                                 tr("OK"));
        return;
    }
    std::vector<uint32_t> rangeAddresses;
    QString rangeProblem;
    if (!parseSearchRanges(m_rangeField->text(), &rangeAddresses, &rangeProblem)) {
        CMessageBox::information(panel->window(), tr("Prompt"),
                                 tr("The search ranges cannot be used: %1").arg(rangeProblem),
                                 tr("OK"));
        m_rangeField->setFocus();
        return;
    }
    searchThread->rangeAddresses = std::move(rangeAddresses);
    logoutAndClearList();
    m_capLine->hide();
    liveOrder->clear();
    staleNumbersFrom = INT_MAX;
    searching = true;
    searchIdleText = searchButton->text();
    searchEndsAt = QDeadlineTimer(searchThread->nSearchTime);
    showSearchWaitLeft();
    searchClock->start();
    searchThread->startSearch();
    panel->setCursor(Qt::WaitCursor);
}

void SearchPanel::settle()
{
    if (!searching)
        return;
    searchThread->requestStop();
    searchThread->wait();
    // The answers and the end the worker has sent are taken in now, in order.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void SearchPanel::logoutAndClearList()
{
    for (const DeviceRecordList::Record &record : records.takeAll())
        logoutDevice(*record);
    model->removeRows(0, model->rowCount());
}

void SearchPanel::addSearchAnswer(SDK_CONFIG_NET_COMMON_V2 answer)
{
    if (!searching)
        return;   // a late answer of a search that has already ended
    const LiveSearchOrder::Place place = liveOrder->add(answer);
    if (place.row < 0)
        return;
    bool ticked = false;
    if (place.removedRow >= 0) {
        // The device answered again: its row takes the latest answer, in that answer's place.
        ticked = isDeviceRowChecked(*model, place.removedRow);
        if (const DeviceRecordList::Record earlier = records.remove(place.removedRow))
            logoutDevice(*earlier);
        model->removeRow(place.removedRow);
        staleNumbersFrom = std::min(staleNumbersFrom, place.removedRow);
    }
    QList<QString> cells = searchRowCells(answer, place.row);
    cells[COL_TYPE] = deviceTypeText(true, false);
    insertDeviceRow(*model, records, place.row, cells, DevInfoFromSearchRecord(answer, place.row));
    markSearchedRow(model, place.row, answer);
    if (ticked)
        model->item(place.row, COL_NO)->setCheckState(Qt::Checked);
    if (place.row + 1 < model->rowCount())
        staleNumbersFrom = std::min(staleNumbersFrom, place.row + 1);
    panel->setCursor(Qt::ArrowCursor);
}

void SearchPanel::renumberStaleRows()
{
    const int rows = model->rowCount();
    const int from = staleNumbersFrom;
    staleNumbersFrom = INT_MAX;
    if (from >= rows)
        return;
    // One change for the whole column: a sort or a filter then works once, not once a row.
    {
        const QSignalBlocker quiet(model);
        for (int row = from; row < rows; ++row)
            model->item(row, COL_NO)->setData(QString::number(row + 1), Qt::EditRole);
    }
    emit model->dataChanged(model->index(from, COL_NO), model->index(rows - 1, COL_NO),
                            {Qt::DisplayRole, Qt::EditRole});
}

void SearchPanel::appendSearched(const SDK_CONFIG_NET_COMMON_V2 &device)
{
    searchButton->setEnabled(true);
    const int row = model->rowCount();
    QList<QString> cells = searchRowCells(device, row);
    cells[COL_TYPE] = deviceTypeText(true, false);
    insertDeviceRow(*model, records, row, cells, DevInfoFromSearchRecord(device, row));
    markSearchedRow(model, row, device);
    panel->setCursor(Qt::ArrowCursor);
}

void SearchPanel::addOnvifDevice(OnvifDevice device, bool alsoSearched)
{
    if (alsoSearched) {
        const QString address = ipv4Text(device.address);
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, COL_IP).data(Qt::EditRole).toString() == address && !isOnvifOnlyRow(row))
                setTypeCell(model, row, deviceTypeText(true, true));
        }
        return;
    }
    // A device only ONVIF answered: a row of its own, which can be ticked once logged in (a
    // double-click asks the credentials, or the site password logs it in).
    const int row = model->rowCount();
    auto onvif = std::make_shared<OnvifRow>(onvifAddressOf(device), device);
    QList<QString> cells(DEVICE_COLUMN_COUNT);
    cells[COL_NO] = QString::number(row + 1);
    cells[COL_IP] = ipv4Text(device.address);
    cells[COL_STATUS] = onvifDescription(device);
    cells[COL_TYPE] = deviceTypeText(false, true);
    DEV_INFO record = onvif->record();
    record.nIndex = row;
    const QByteArray address = cells[COL_IP].toLatin1();
    memset(record.szIP, 0, sizeof record.szIP);
    memcpy(record.szIP, address.constData(), std::min(size_t(address.size()), sizeof record.szIP - 1));
    insertDeviceRow(*model, records, row, cells, record, std::move(onvif));
    QStandardItem *number = model->item(row, COL_NO);
    number->setCheckable(false);
    number->setData(QVariant(), Qt::CheckStateRole);
    number->setData(true, kOnvifOnlyRole);
    const QString tip = tr("An ONVIF device: double-click to log in. Once logged in it can be ticked.");
    for (int column = 0; column < DEVICE_COLUMN_COUNT; ++column)
        model->item(row, column)->setToolTip(tip);
}

bool SearchPanel::isOnvifOnlyRow(int row) const
{
    const QStandardItem *item = model->item(row, COL_NO);
    return item && item->data(kOnvifOnlyRole).toBool();
}

void SearchPanel::setSearchWaitLeft(int remainingMs)
{
    searchEndsAt = QDeadlineTimer(remainingMs);
    showSearchWaitLeft();
}

void SearchPanel::showSearchWaitLeft()
{
    const qint64 seconds = (searchEndsAt.remainingTime() + 999) / 1000;
    searchButton->setText(tr("Stop (%1 s)").arg(seconds));
}

void SearchPanel::tickSearchClock()
{
    renumberStaleRows();
    showSearchWaitLeft();
}

void SearchPanel::searchEnded()
{
    if (!searching)
        return;
    searching = false;
    searchClock->stop();
    renumberStaleRows();
    liveOrder->clear();
    searchButton->setText(searchIdleText);
    searchButton->setEnabled(true);
    panel->setCursor(Qt::ArrowCursor);
    emit ended();
}

void SearchPanel::nothingFound()
{
    // The worker's end (searchEnded) puts the button back.
    panel->setCursor(Qt::ArrowCursor);
}

void SearchPanel::showSearchCap(int listed)
{
    m_capLine->setText(searchCapText(listed, searchThread->cutSources()));
    m_capLine->show();
}
