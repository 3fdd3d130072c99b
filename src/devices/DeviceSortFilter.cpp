/*
 * A QSortFilterProxyModel that compares cells by their edit-role text. It orders the number,
 * address and port columns by numeric keys, dates as ISO dates and the other columns
 * case-insensitively, using the source row as the last tie-break. The filter matches the trimmed
 * text against five columns. data paints alternating backgrounds by proxy row once the colours are
 * set.
 */
#include "devices/DeviceSortFilter.h"

#include "devices/DeviceRowCells.h"

#include <QDate>

namespace {

// Numbers and addresses as one comparable key; -1 for a cell that is not one.
qint64 numericKey(int column, const QString &text)
{
    if (column == COL_IP) {
        const QStringList parts = text.split(QLatin1Char('.'));
        if (parts.size() != 4)
            return -1;
        qint64 key = 0;
        for (const QString &part : parts) {
            bool ok = false;
            const uint value = part.toUInt(&ok);
            if (!ok || value > 255)
                return -1;
            key = key << 8 | value;
        }
        return key;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : -1;
}

}   // namespace

DeviceSortFilter::DeviceSortFilter(QObject *parent) : QSortFilterProxyModel(parent)
{
    // Dynamic sorting re-sorts and re-filters rows as the source model's cells change.
    setSortRole(Qt::EditRole);
    setDynamicSortFilter(true);
}

void DeviceSortFilter::setFilterText(const QString &text)
{
    m_filter = text.trimmed();
    // invalidateFilter runs filterAcceptsRow again on every source row with the new text.
    invalidateFilter();
}

void DeviceSortFilter::setRowColours(const QColor &even, const QColor &odd)
{
    m_evenRows = even;
    m_oddRows = odd;
}

QVariant DeviceSortFilter::data(const QModelIndex &index, int role) const
{
    if (role == Qt::BackgroundRole && index.isValid() && m_evenRows.isValid())
        return index.row() % 2 ? m_oddRows : m_evenRows;
    return QSortFilterProxyModel::data(index, role);
}

bool DeviceSortFilter::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const int column = left.column();
    const QString a = left.data(Qt::EditRole).toString();
    const QString b = right.data(Qt::EditRole).toString();
    // An empty cell sorts before any non-empty one, whatever the column.
    if (a.isEmpty() != b.isEmpty())
        return a.isEmpty();
    if (column == COL_NO || column == COL_IP || column == COL_PORT) {
        const qint64 x = numericKey(column, a), y = numericKey(column, b);
        // Cells that do not parse get -1 and sort before parsed ones; equal keys fall through to
        // the text comparison.
        if (x != y)
            return x < y;
    } else if (column == COL_DATE) {
        const QDate x = QDate::fromString(a, Qt::ISODate), y = QDate::fromString(b, Qt::ISODate);
        // When either date fails to parse, or both dates are equal, the comparison falls through
        // to text.
        if (x.isValid() && y.isValid() && x != y)
            return x < y;
    }
    const int byText = QString::compare(a, b, Qt::CaseInsensitive);
    if (byText != 0)
        return byText < 0;
    return left.row() < right.row();   // equal cells keep the list's order
}

bool DeviceSortFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // An empty filter, including one made only of spaces and trimmed away, shows every row.
    if (m_filter.isEmpty())
        return true;
    for (int column : {COL_IP, COL_MAC, COL_CLOUDID, COL_VERSION, COL_DATE}) {
        const QModelIndex index = sourceModel()->index(sourceRow, column, sourceParent);
        if (index.data(Qt::EditRole).toString().contains(m_filter, Qt::CaseInsensitive))
            return true;
    }
    return false;
}
