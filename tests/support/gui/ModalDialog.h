#pragma once
// For widget tests: runs an action on the next dialog of a given class that becomes the active
// modal window (a dialog opened with exec() by the code under test). Gives up after timeoutMs.
// Returns the watcher; a test that expects no dialog deletes it once the dialog could no longer
// come (the action's captures may not outlive the test):
//
//     const QPointer<QTimer> watcher = whenDialogOpens<SysNetWifiDlg>([&](SysNetWifiDlg *) { opened = true; });
//     press(button);   // a dialog it opens is shown, and answered, within the click
//     QVERIFY(!opened);
//     delete watcher;
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

template <typename DialogClass>
QTimer *whenDialogOpens(std::function<void(DialogClass *)> action, int timeoutMs = 20000)
{
    auto *timer = new QTimer;
    QElapsedTimer clock;
    clock.start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, action, timeoutMs] {
        auto *dialog = qobject_cast<DialogClass *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            if (clock.elapsed() > timeoutMs) {
                timer->stop();
                timer->deleteLater();
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        action(dialog);
    });
    timer->start();
    return timer;
}
