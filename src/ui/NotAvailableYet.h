#pragma once
// A button whose feature is not built yet: disabled, with a tooltip saying so.
class QWidget;

void markNotAvailableYet(QWidget *button);
