#pragma once
// For widget tests: answers the next CMessageBox that opens by clicking one of its buttons
// with the mouse, and records what the box showed.
#include "widgets/CMessageBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

struct MessageBoxSeen {
    bool shown = false;
    bool buttonFound = false;
    QString title;
    QString text;
    QStringList buttons;   // in the order they were added
    bool hasIcon = false;
    bool wordWrap = false;
    QRect boxGeometry;     // the dimming cover, on the screen
    QRect frameGeometry;   // the box
};

// Clicks the button whose text is buttonText (the first button when there is none such, so
// that the box still returns). Gives up after timeoutMs without a box.
inline void answerNextMessageBox(const QString &buttonText, MessageBoxSeen *seen = nullptr,
                                 int timeoutMs = 10000, std::function<void()> then = {})
{
    auto *timer = new QTimer;
    auto *clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto *box = qobject_cast<CMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->frame()->isVisible()) {
            if (clock->elapsed() > timeoutMs) {
                timer->deleteLater();
                delete clock;
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        delete clock;

        auto *buttonBox = box->findChild<QDialogButtonBox *>(QStringLiteral("msgbox_buttonbox"));
        const auto label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        const auto icon = box->findChild<QLabel *>(QStringLiteral("msgboxex_icon_label"));
        QAbstractButton *target = nullptr;
        MessageBoxSeen record;
        record.shown = true;
        record.title = box->windowTitle();
        record.text = label ? label->text() : QString();
        record.wordWrap = label && label->wordWrap();
        record.hasIcon = icon && !icon->pixmap().isNull();
        if (const QWidget *cover = box->cover(); cover && cover->isVisible())
            record.boxGeometry = QRect(cover->mapToGlobal(QPoint(0, 0)), cover->size());
        record.frameGeometry = box->geometry();
        for (QAbstractButton *button : buttonBox->buttons()) {
            record.buttons << button->text();
            if (!target && button->text() == buttonText)
                target = button;
        }
        record.buttonFound = target != nullptr;
        if (!target)
            target = buttonBox->buttons().value(0);
        if (seen)
            *seen = record;
        QTest::mouseClick(target, Qt::LeftButton);
        if (then)
            then();
    });
    timer->start();
}

// Answers the next boxes in turn, one button text each, as answerNextMessageBox does; seen (if
// given) receives what each box showed, in order.
inline void answerMessageBoxes(const QStringList &buttonTexts, QList<MessageBoxSeen> *seen = nullptr,
                               int timeoutMs = 10000)
{
    if (buttonTexts.isEmpty())
        return;
    auto *record = new MessageBoxSeen;
    answerNextMessageBox(buttonTexts.first(), record, timeoutMs, [=] {
        if (seen)
            *seen << *record;
        delete record;
        answerMessageBoxes(buttonTexts.mid(1), seen, timeoutMs);
    });
}
