#pragma once
// For widget tests: a widget of a form or panel, found by its object name (the names forms give,
// or the ones the code sets). A missing one ends the test at once and names it: a renamed widget
// must not show up as a crash somewhere later.
//
//     QTest::mouseClick(findWidget<QPushButton>(panel, "SearchButton"), Qt::LeftButton);
#include <QObject>
#include <QString>
#include <QtGlobal>

template <typename T>
T *findWidget(const QObject &parent, const char *objectName)
{
    T *found = parent.findChild<T *>(QLatin1String(objectName));
    if (!found)
        qFatal("no %s named %s", T::staticMetaObject.className(), objectName);
    return found;
}
