/*
 * Paints the device table's status cells. The normal text is drawn first. When the text reads as a
 * send or upgrade percentage in the loaded language, a translucent bar is then drawn over the left
 * part of the cell, in a colour for each phase.
 */
#include "upgrade/gui/UpgradeProgressDelegate.h"

#include "upgrade/UpgradeMessages.h"

#include <QPainter>

namespace {

const QColor kSendingColour(70, 130, 220, 90);   // translucent: the text stays readable
const QColor kBurningColour(60, 170, 80, 90);

// The number after "<prefix> " when text is exactly that, 0 to 100; -1 otherwise.
int percentAfter(const QString &text, const QString &prefix)
{
    // Example: with prefix "P", "P 42" gives 42, while "P 142", "P x" and "P42" give -1.
    if (!text.startsWith(prefix + QLatin1Char(' ')))
        return -1;
    bool isNumber = false;
    const int percent = text.mid(prefix.size() + 1).toInt(&isNumber);
    return isNumber && percent >= 0 && percent <= 100 ? percent : -1;
}

}   // namespace

UpgradeProgressDelegate::Progress UpgradeProgressDelegate::progressOf(const QString &text)
{
    int percent = percentAfter(text, upgradeText(kSendProgressText));
    if (percent >= 0)
        return {Phase::Sending, percent};
    percent = percentAfter(text, upgradeText(kUpgradeProgressText));
    if (percent >= 0)
        return {Phase::Burning, percent};
    return {};
}

void UpgradeProgressDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const Progress progress = progressOf(index.data(Qt::DisplayRole).toString());
    if (progress.phase == Phase::None || progress.percent == 0)
        return;
    // Insets the cell by 1 pixel left and right and 2 top and bottom: a cell 202 pixels wide
    // leaves 200, and at 42% the bar is 84 pixels wide.
    QRect bar = option.rect.adjusted(1, 2, -1, -2);
    bar.setWidth(bar.width() * progress.percent / 100);
    painter->save();
    painter->fillRect(bar, progress.phase == Phase::Sending ? kSendingColour : kBurningColour);
    painter->restore();
}
