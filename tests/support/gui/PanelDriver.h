/*
 * Helpers poll every 5 ms for the active modal widget and act on it from a timer, since a modal
 * window runs its own event loop and only a timer firing inside it can answer it.
 * MessageBoxCollector keeps polling for its whole life; whenLoginDialogOpens stops after its one
 * dialog. The other functions read and set the panel's model directly.
 */
#pragma once
// For widget tests of the device panel: answering its modal dialogs and message boxes, ticking
// rows, reading cells.
#include "maintenance/gui/LoginDlg.h"
#include "ui/LeftWidget.h"
#include "widgets/CMessageBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

// Answers every message box that opens while it lives by pressing its first button, and keeps
// what each box said: "title|text".
class MessageBoxCollector {
public:
    // The timer is a member, so the polling ends when the collector is destroyed; each visible box
    // is recorded and its first button clicked.
    MessageBoxCollector()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<CMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->frame()->isVisible())
                return;
            const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            seen << box->windowTitle() + QLatin1Char('|') + (label ? label->text() : QString());
            auto *buttons = box->findChild<QDialogButtonBox *>(QStringLiteral("msgbox_buttonbox"));
            QTest::mouseClick(buttons->buttons().value(0), Qt::LeftButton);
        });
        timer.start();
    }
    QStringList seen;

private:
    QTimer timer;
};

// Runs action on the next LoginDlg that becomes the active modal window.
inline void whenLoginDialogOpens(std::function<void(LoginDlg *)> action)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    // No time-out: the timer polls until a LoginDlg appears, then deletes itself, so action runs
    // at most once.
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto *dialog = qobject_cast<LoginDlg *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(dialog);
    });
    timer->start();
}

inline void fillLoginDialog(LoginDlg *dialog, const QString &ip, const QString &port,
                            const QString &user, const QString &password)
{
    // A null ip or port leaves that field as the dialog filled it, while an empty but non-null
    // string clears it; user and password are always set.
    if (!ip.isNull())
        dialog->ipEdit()->setText(ip);
    if (!port.isNull())
        dialog->portEdit()->setText(port);
    dialog->userEdit()->setText(user);
    dialog->passwordEdit()->setText(password);
}

inline void pressDialogButton(LoginDlg *dialog, const char *objectName)
{
    QTest::mouseClick(dialog->findChild<QPushButton *>(QLatin1String(objectName)), Qt::LeftButton);
}

inline QString cell(const LeftWidget &panel, int row, int column)
{
    return panel.model()->index(row, column).data(Qt::EditRole).toString();
}

inline QStringList columnTexts(const LeftWidget &panel, int column)
{
    QStringList texts;
    for (int row = 0; row < panel.model()->rowCount(); ++row)
        texts << cell(panel, row, column);
    return texts;
}

inline void tickRows(LeftWidget &panel, const QList<int> &rows)
{
    // Every row is set: listed rows are checked in column 0, all others unchecked, and listed
    // numbers beyond the model's rows have no effect.
    for (int row = 0; row < panel.model()->rowCount(); ++row)
        panel.model()->item(row, 0)->setCheckState(rows.contains(row) ? Qt::Checked : Qt::Unchecked);
}
