#pragma once
// Draws the status column of the device table: a row showing "Send Progress: N" or
// "Upgrade Progress: N" gets a bar N% wide behind its text, so a long table shows at a glance
// how far each device is. The texts stay as they are.
#include <QStyledItemDelegate>

class UpgradeProgressDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Phase { None,
                       Sending,
                       Burning };
    struct Progress {
        Phase phase = Phase::None;
        int percent = 0;
    };

    using QStyledItemDelegate::QStyledItemDelegate;

    // The phase and percentage a status text shows (in the language loaded); Phase::None for
    // any other text.
    static Progress progressOf(const QString &text);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
