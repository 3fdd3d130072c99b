#include "devices/gui/SearchMarkCells.h"

#include "devices/DeviceRows.h"
#include "devices/search/SearchMarks.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QStyle>

#include <cstring>

namespace {

// Kept on the row's Type item.
constexpr int kAnswerRole = Qt::UserRole + 20;     // the answer's 560 bytes
constexpr int kMarksRole = Qt::UserRole + 21;      // SearchMark bits
constexpr int kTypeTextRole = Qt::UserRole + 22;   // the type without the marks

bool storedAnswer(const QStandardItemModel *model, int row, SDK_CONFIG_NET_COMMON_V2 *answer)
{
    const QStandardItem *item = model->item(row, COL_TYPE);
    const QByteArray bytes = item ? item->data(kAnswerRole).toByteArray() : QByteArray();
    if (bytes.size() != int(sizeof *answer))
        return false;
    memcpy(answer, bytes.constData(), sizeof *answer);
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

} // namespace

void markSearchedRow(QStandardItemModel *model, int row, const SDK_CONFIG_NET_COMMON_V2 &answer)
{
    if (!model->item(row, COL_TYPE))
        return;
    model->item(row, COL_TYPE)->setData(
        QByteArray(reinterpret_cast<const char *>(&answer), int(sizeof answer)), kAnswerRole);
    SearchMarks marks = answerMarks(answer);
    // The MAC cell is compared first: cheap, and rows are seldom alike.
    const QString macCell = model->index(row, COL_MAC).data().toString();
    for (int other = 0; other < model->rowCount(); ++other) {
        SDK_CONFIG_NET_COMMON_V2 earlier;
        if (other == row || model->index(other, COL_MAC).data().toString().compare(macCell, Qt::CaseInsensitive) != 0
            || !storedAnswer(model, other, &earlier) || !macConflict(answer, earlier))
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
