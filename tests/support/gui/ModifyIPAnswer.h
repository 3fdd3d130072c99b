#pragma once
// For widget tests of batch addresses: answers the ModifyIP dialog once it shows.
#include "network/gui/ModifyIP.h"
#include "widgets/CMyIpAddrEdit.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Fills in begin, mask and gateway and presses Modify; an empty begin presses Cancel.
inline void whenModifyIPOpens(const QString &begin, const QString &mask, const QString &gateway)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto *dialog = qobject_cast<ModifyIP *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        if (begin.isEmpty()) {
            QTest::mouseClick(dialog->findChild<QPushButton *>("CancelButton"), Qt::LeftButton);
            return;
        }
        dialog->beginEdit()->setText(begin);
        dialog->maskEdit()->setText(mask);
        dialog->gatewayEdit()->setText(gateway);
        QTest::mouseClick(dialog->findChild<QPushButton *>("ModifyIPButton"), Qt::LeftButton);
    });
    timer->start();
}
