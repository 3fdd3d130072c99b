#pragma once
// For widget tests: runs an action on the next dialog of a given class that becomes the active
// modal window (a dialog opened with exec() by the code under test). Gives up after timeoutMs.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

template <typename DialogClass>
void whenDialogOpens(std::function<void(DialogClass *)> action, int timeoutMs = 20000)
{
    auto *timer = new QTimer;
    auto *clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, action, timeoutMs] {
        auto *dialog = qobject_cast<DialogClass *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            if (clock->elapsed() > timeoutMs) {
                timer->stop();
                timer->deleteLater();
                delete clock;
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        delete clock;
        action(dialog);
    });
    timer->start();
}
