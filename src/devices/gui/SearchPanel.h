#pragma once
// The device panel's live search: the Search button (a Stop button showing the seconds left while
// a search runs), the rows placed in address order as the answers arrive, the ONVIF devices, the
// range field beside the button and the line under the table that says when a search reached its
// limit. The work is core (CSearchDeviceThread, LiveSearchOrder, OnvifMerge, SearchRanges); this
// part fills the table.
//
// The device panel owns the table: it hands in the model, the records behind its rows and the
// Search button, and places rangeField() and capLine() in its layout. A new search logs out and
// clears every row. User-interface thread only.
#include "devices/onvif/ProbeMatches.h"
#include "devices/records/DeviceRecords.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <climits>
#include <memory>

class CSearchDeviceThread;
class DeviceRecordList;
class LiveSearchOrder;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTimer;
class QWidget;

class SearchPanel : public QObject {
    Q_OBJECT
public:
    // panel: the device panel (its cursor, the parent of boxes and of the two widgets made here).
    SearchPanel(QStandardItemModel *model, DeviceRecordList &records, QWidget *panel,
                QPushButton *searchButton);
    ~SearchPanel() override;

    // The Search button: starts a search, or, while one runs, ends it keeping what answered.
    // Refused with a box while jobs work on listed devices or the range field cannot be read.
    void searchOrStop();
    // Ends a running search and takes in what it sent, so the rows keep their numbers from here.
    void settle();
    // Ends the search at once and waits for its thread (before the device SDK shuts down).
    void shutDown();
    bool isSearching() const { return searching; }
    CSearchDeviceThread *thread() const { return searchThread; }

    // Appends a searched device's row at the end.
    void appendSearched(const SDK_CONFIG_NET_COMMON_V2 &device);
    // A search that found nothing: the panel's cursor is the arrow again.
    void nothingFound();

    // Rows of devices only ONVIF answered: each holds its OnvifRow in the records, and has a
    // check box only once logged in (the shell's double-click log-in or the site password).
    bool isOnvifOnlyRow(int row) const;

    // Beside the Search button: address ranges the search is also sent to.
    QLineEdit *rangeField() const { return m_rangeField; }
    // Under the table: hidden until a search reaches its limit.
    QLabel *capLine() const { return m_capLine; }

signals:
    // A search has ended (its rows are all in and numbered).
    void ended();

private:
    void createRangeField();
    void createCapLine();
    // An answer of the running search: its device's row goes to its place in address order
    // (replacing the device's earlier answer); the NO. column catches up within a moment.
    void addSearchAnswer(SDK_CONFIG_NET_COMMON_V2 answer);
    // An ONVIF device of the search: marks the row of the same address, or adds its own row.
    void addOnvifDevice(OnvifDevice device, bool alsoSearched);
    void logoutAndClearList();
    void renumberStaleRows();
    void setSearchWaitLeft(int remainingMs);
    void showSearchWaitLeft();
    void tickSearchClock();
    void searchEnded();
    void showSearchCap(int listed);

    QStandardItemModel *model;
    DeviceRecordList &records;
    QWidget *panel;
    QPushButton *searchButton;
    QLineEdit *m_rangeField = nullptr;
    QLabel *m_capLine = nullptr;
    CSearchDeviceThread *searchThread = nullptr;
    std::unique_ptr<LiveSearchOrder> liveOrder;   // where the running search's rows go
    bool searching = false;
    int staleNumbersFrom = INT_MAX;   // the first row whose NO. cell is behind
    QTimer *searchClock = nullptr;
    QDeadlineTimer searchEndsAt;
    QString searchIdleText;   // the Search button's own text
};
