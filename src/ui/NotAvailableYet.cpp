/*
 * Disables a widget and gives it a translated tooltip saying its feature is missing.
 */
#include "ui/NotAvailableYet.h"

#include <QCoreApplication>
#include <QWidget>

void markNotAvailableYet(QWidget *button)
{
    button->setEnabled(false);
    button->setToolTip(QCoreApplication::translate("NotAvailableYet",
                                                   "This feature is not available yet."));
}
