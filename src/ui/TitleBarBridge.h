#pragma once
// What the title-bar page sees as "qt": exactly the four calls of its contract, forwarded to
// the title bar. The page gets no other handle on the program's widgets.
#include <QObject>

class CMyMainTop;

class TitleBarBridge : public QObject {
    Q_OBJECT
public:
    explicit TitleBarBridge(CMyMainTop *titleBar);

public slots:
    void onClose();
    void onMaxNormal();
    void onMinimal();
    void onButtonPress();

private:
    CMyMainTop *m_titleBar;
};
