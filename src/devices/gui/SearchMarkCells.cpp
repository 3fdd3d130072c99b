#include "devices/gui/SearchMarkCells.h"

#include "devices/DeviceRows.h"
#include "devices/search/SearchMarks.h"

#include <QApplication>
#include <QHash>
#include <QStandardItemModel>
#include <QStyle>

#include <cstring>

namespace {

// Kept on the row's Type item.
constexpr int kAnswerRole = Qt::UserRole + 20;     // what marks are made of: MAC, addresses
constexpr int kMarksRole = Qt::UserRole + 21;      // SearchMark bits
constexpr int kTypeTextRole = Qt::UserRole + 22;   // the type without the marks

constexpr int kMacSize = int(sizeof SDK_CONFIG_NET_COMMON_V2::Mac);
constexpr int kStoredSize = kMacSize + 8;

QByteArray answerToStore(const SDK_CONFIG_NET_COMMON_V2 &answer)
{
    QByteArray bytes(answer.Mac, kMacSize);
    bytes.append(reinterpret_cast<const char *>(answer.HostIP), 4);
    bytes.append(reinterpret_cast<const char *>(answer.SourceIP), 4);
    return bytes;
}

bool storedAnswer(const QStandardItemModel *model, int row, SDK_CONFIG_NET_COMMON_V2 *answer)
{
    const QStandardItem *item = model->item(row, COL_TYPE);
    const QByteArray bytes = item ? item->data(kAnswerRole).toByteArray() : QByteArray();
    if (bytes.size() != kStoredSize)
        return false;
    *answer = SDK_CONFIG_NET_COMMON_V2{};
    memcpy(answer->Mac, bytes.constData(), kMacSize);
    memcpy(answer->HostIP, bytes.constData() + kMacSize, 4);
    memcpy(answer->SourceIP, bytes.constData() + kMacSize + 4, 4);
    return true;
}

void showMarks(QStandardItemModel *model, int row, const SearchMarks &marks)
{
    QStandardItem *type = model->item(row, COL_TYPE);
    type->setData(marks.marks, kMarksRole);
    QString typeText = type->data(kTypeTextRole).toString();
    if (!type->data(kTypeTextRole).isValid()) {
        typeText = type->text();
        type->setData(typeText, kTypeTextRole);
    }
    if (marks.marks == 0)
        return;
    type->setText(QStringLiteral("%1; %2").arg(typeText, searchMarkText(marks.marks)));
    type->setIcon(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning));
    const QString explanation = searchMarkExplanation(marks);
    for (int column : {int(COL_IP), int(COL_MAC), int(COL_TYPE)})
        model->item(row, column)->setToolTip(explanation);
}

QString macKey(const QStandardItemModel *model, int row)
{
    return model->index(row, COL_MAC).data().toString().toLower();
}

// The rows of each MAC cell, so a row arriving finds the rows of its MAC without a scan of the
// table. Rows are only appended while a search fills the table; anything else (the table
// cleared, rows inserted or removed elsewhere) makes it read the table again once.
class RowsOfMac : public QObject {
public:
    explicit RowsOfMac(QStandardItemModel *model)
        : QObject(model), m_model(model)
    {
        setObjectName(QStringLiteral("searchMarkRowsOfMac"));
        const auto stale = [this] { m_stale = true; };
        connect(model, &QAbstractItemModel::modelReset, this, stale);
        connect(model, &QAbstractItemModel::rowsRemoved, this, stale);
        connect(model, &QAbstractItemModel::rowsMoved, this, stale);
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first) { m_stale |= first != m_indexed; });
    }

    static RowsOfMac *of(QStandardItemModel *model)
    {
        auto *index = model->findChild<RowsOfMac *>(QStringLiteral("searchMarkRowsOfMac"),
                                                    Qt::FindDirectChildrenOnly);
        return index ? index : new RowsOfMac(model);
    }

    // The rows before `row` with the MAC cell of `row`; `row` is indexed with them.
    QList<int> earlierRows(int row)
    {
        if (m_stale || row < m_indexed) {
            m_rows.clear();
            m_indexed = 0;
            m_stale = false;
        }
        for (; m_indexed < row; ++m_indexed)
            m_rows[macKey(m_model, m_indexed)].append(m_indexed);
        QList<int> &rows = m_rows[macKey(m_model, row)];
        const QList<int> earlier = rows;
        rows.append(row);
        m_indexed = row + 1;
        return earlier;
    }

private:
    QStandardItemModel *m_model;
    QHash<QString, QList<int>> m_rows;
    int m_indexed = 0;   // rows 0 .. m_indexed - 1 are in m_rows
    bool m_stale = false;
};

} // namespace

void markSearchedRow(QStandardItemModel *model, int row, const SDK_CONFIG_NET_COMMON_V2 &answer)
{
    if (!model->item(row, COL_TYPE))
        return;
    model->item(row, COL_TYPE)->setData(answerToStore(answer), kAnswerRole);
    SearchMarks marks = answerMarks(answer);
    for (int other : RowsOfMac::of(model)->earlierRows(row)) {
        SDK_CONFIG_NET_COMMON_V2 earlier;
        if (!storedAnswer(model, other, &earlier) || !macConflict(answer, earlier))
            continue;
        marks.marks |= SEARCH_MARK_MAC_CONFLICT;
        const unsigned earlierMarks = model->item(other, COL_TYPE)->data(kMarksRole).toUInt();
        if (!(earlierMarks & SEARCH_MARK_MAC_CONFLICT)) {
            SearchMarks updated = answerMarks(earlier);
            updated.marks |= earlierMarks | SEARCH_MARK_MAC_CONFLICT;
            showMarks(model, other, updated);
        }
    }
    showMarks(model, row, marks);
}

void setTypeCell(QStandardItemModel *model, int row, const QString &typeText)
{
    QStandardItem *type = model->item(row, COL_TYPE);
    if (!type)
        return;
    const unsigned marks = type->data(kMarksRole).toUInt();
    type->setData(typeText, kTypeTextRole);
    type->setText(marks ? QStringLiteral("%1; %2").arg(typeText, searchMarkText(marks)) : typeText);
}
