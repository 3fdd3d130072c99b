/*
 * Marks search-found rows in the device table. Each row's answer bytes, mark bits and unmarked
 * type text are kept in extra roles of its Type item. A RowsOfMac object kept as a child of the
 * model indexes the rows by MAC. markSearchedRow stores a new answer, compares it with the earlier
 * rows of the same MAC, and flags a conflict on both sides; showMarks and setTypeCell build the
 * shown text from the kept type text plus the mark names.
 */
#include "devices/gui/SearchMarkCells.h"

#include "base/MacAddress.h"
#include "devices/DeviceRowCells.h"
#include "devices/search/SearchMarks.h"

#include <QApplication>
#include <QHash>
#include <QPersistentModelIndex>
#include <QStandardItemModel>
#include <QStyle>

#include <cstring>

namespace {

// Kept on the row's Type item.
constexpr int kAnswerRole = Qt::UserRole + 20;     // what marks are made of: MAC, addresses
constexpr int kMarksRole = Qt::UserRole + 21;      // SearchMark bits
constexpr int kTypeTextRole = Qt::UserRole + 22;   // the type without the marks

constexpr int kMacSize = int(sizeof SDK_CONFIG_NET_COMMON_V2::Mac);
// Stored layout: the MAC bytes, then the four HostIP bytes, then the four SourceIP bytes.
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
    // A row with no stored answer gives an empty array, whose size does not match, so it is
    // skipped.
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
    // The unmarked type text is saved on the first call only, so marking a row again replaces the
    // mark names instead of appending a second "; ...".
    if (!type->data(kTypeTextRole).isValid()) {
        typeText = type->text();
        type->setData(typeText, kTypeTextRole);
    }
    // With no marks, the bits are set to 0 but the text, icon and tool tips are left as they are.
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
    return ::macKey(model->index(row, COL_MAC).data().toString());
}

// The searched rows of each MAC cell, so a row arriving finds the other rows of its MAC without
// a scan of the table. Rows arrive in any place while a search fills the table; persistent
// indexes follow them as rows are inserted and removed around them.
class RowsOfMac : public QObject {
public:
    // Persistent indexes already prune removed rows, so a partial removal only leaves invalid
    // entries for otherRows to drop; emptying the table clears the whole index.
    explicit RowsOfMac(QStandardItemModel *model)
        : QObject(model), m_model(model)
    {
        setObjectName(QStringLiteral("searchMarkRowsOfMac"));
        connect(model, &QAbstractItemModel::modelReset, this, [this] { m_rows.clear(); });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
            if (m_model->rowCount() == 0)
                m_rows.clear();
        });
    }

    static RowsOfMac *of(QStandardItemModel *model)
    {
        // One index per model: the object is found by its name among the model's direct children,
        // or created with the model as parent, and goes away with it.
        auto *index = model->findChild<RowsOfMac *>(QStringLiteral("searchMarkRowsOfMac"),
                                                    Qt::FindDirectChildrenOnly);
        return index ? index : new RowsOfMac(model);
    }

    // The other rows listed with the MAC cell of `row`; `row` is listed with them.
    QList<int> otherRows(int row)
    {
        QList<QPersistentModelIndex> &rows = m_rows[macKey(m_model, row)];
        QList<int> others;
        for (auto it = rows.begin(); it != rows.end();) {
            if (!it->isValid()) {   // its row was removed
                it = rows.erase(it);
                continue;
            }
            if (it->row() != row)
                others.append(it->row());
            ++it;
        }
        // The row is added only when none of the valid entries already was it. For example, with
        // rows [3, 7], asking for 7 returns [3] and adds nothing, while asking for 9 returns [3,
        // 7] and adds 9.
        if (others.size() == rows.size())
            rows.append(QPersistentModelIndex(m_model->index(row, COL_MAC)));
        return others;
    }

private:
    QStandardItemModel *m_model;
    QHash<QString, QList<QPersistentModelIndex>> m_rows;
};

}   // namespace

void markSearchedRow(QStandardItemModel *model, int row, const SDK_CONFIG_NET_COMMON_V2 &answer)
{
    if (!model->item(row, COL_TYPE))
        return;
    model->item(row, COL_TYPE)->setData(answerToStore(answer), kAnswerRole);
    SearchMarks marks = answerMarks(answer);
    // The new answer must be stored first, so that later rows of the same MAC find it.
    for (int other : RowsOfMac::of(model)->otherRows(row)) {
        SDK_CONFIG_NET_COMMON_V2 earlier;
        if (!storedAnswer(model, other, &earlier) || !macConflict(answer, earlier))
            continue;
        marks.marks |= SEARCH_MARK_MAC_CONFLICT;
        const unsigned earlierMarks = model->item(other, COL_TYPE)->data(kMarksRole).toUInt();
        // An earlier row is redrawn only the first time it meets a conflict; its marks are rebuilt
        // from its own answer plus the bits it already had.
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
    // The kept type text is replaced, so later marking shows the new type; without mark bits the
    // cell shows typeText alone.
    type->setText(marks ? QStringLiteral("%1; %2").arg(typeText, searchMarkText(marks)) : typeText);
}
