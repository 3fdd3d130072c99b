#pragma once
// The main window's title bar: an HTML page (skin/default/logo.html) in a web view that draws
// the title and the window buttons and calls back into the program through a web channel.
// Dragging the page moves the window; a double click maximises or restores it.
//
// The page's contract: it calls qt.onClose(), qt.onMaxNormal(), qt.onMinimal() for its buttons
// and qt.onButtonPress() when the mouse goes down on any button (so the press starts no drag);
// "qt" is a TitleBarBridge that forwards exactly these calls to this title bar. The page defines
// changeMaxNormalPix(state), called with "1" when the window has just become normal and "0" when
// it has just been maximised.
#include "ui/CMoveWndHander.h"

class QLabel;
class TitleBarBridge;
class QWebChannel;
class QWebEngineView;

class CMyMainTop : public CMoveWndHander {
    Q_OBJECT
public:
    explicit CMyMainTop(QWidget *parent = nullptr);

    // Loads the page; by default the skin's title-bar page beside the executable.
    void loadPage();
    void loadPage(const QString &pageFile);

    QWebEngineView *webView() const { return pWebView; }
    QLabel *titleLabel() const { return pTitleLabel; }
    bool isButtonPressed() const { return bButtonPress; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

public slots:
    void addJavaScriptObject();
    void onClose();
    void onMaxNormal();
    void onMinimal();
    void onButtonPress();

private:
    QWebEngineView *pWebView;
    bool bButtonPress = false;
    QLabel *pTitleLabel;
    QWebChannel *pChannel;
    TitleBarBridge *pBridge;
};
