#pragma once
// The device table as the view shows it: sorted by any column and filtered by a text, over the
// model whose rows are the device list's rows. Rows, ticks and records stay in the source model,
// so everything that works on rows (DeviceTable) keeps its row numbers whatever the view
// shows; the view maps its indexes with mapToSource.
//
// Sorting: "NO." and ports as numbers, addresses by their four numbers (10.0.0.9 before
// 10.0.0.10), dates as dates, the other columns as text; empty cells first. The filter keeps the
// rows whose address, MAC, cloud ID, version or date contains the text (any case).
//
// Row backgrounds alternate by the rows the view shows, whatever the sort and the filter.
#include <QColor>
#include <QSortFilterProxyModel>

class DeviceSortFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit DeviceSortFilter(QObject *parent = nullptr);

    void setFilterText(const QString &text);
    QString filterText() const { return m_filter; }
    // The backgrounds of the shown rows 0, 2, 4, ... and 1, 3, 5, ...; none until set.
    void setRowColours(const QColor &even, const QColor &odd);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_filter;
    QColor m_evenRows;
    QColor m_oddRows;
};
