#pragma once
// The main window's title bar. It starts as a plain bar of widgets (title, minimise, maximise
// and close buttons), so the window shows at once; then, once the window has been drawn, the
// web title bar's library is loaded (ui/WebTitleBar.h) and an HTML page (skin/default/logo.html)
// loads in its web view behind the plain bar and takes its place when it has loaded. When the
// web engine or its library cannot start or the page cannot load, the plain bar stays and
// standard error says why. Dragging either bar moves the window; a double click maximises or
// restores it.
//
// The page's contract: it calls qt.onClose(), qt.onMaxNormal(), qt.onMinimal() for its buttons
// and qt.onButtonPress() when the mouse goes down on any button (so the press starts no drag);
// "qt" is a TitleBarBridge that forwards exactly these calls to this title bar. The page defines
// changeMaxNormalPix(state), called with "1" when the window has just become normal and "0" when
// it has just been maximised.
#include "ui/CMoveWndHander.h"

class QLabel;
class QToolButton;
class TitleBarBridge;
class WebTitleBarView;

class CMyMainTop : public CMoveWndHander {
    Q_OBJECT
public:
    explicit CMyMainTop(QWidget *parent = nullptr);
    ~CMyMainTop() override;   // the page goes before its profile

    // Loads the page (by default the skin's title-bar page beside the executable) once this bar
    // has first been drawn.
    void loadPageWhenShown(const QString &pageFile = QString());
    // Loads the page now (loading the web engine and creating the web view).
    void loadPage(const QString &pageFile);

    QWidget *webView() const { return pWebView; }   // a QWebEngineView; null until a page is loaded
    QWidget *plainBar() const { return m_plainBar; }
    bool webBarShown() const;
    QLabel *titleLabel() const { return pTitleLabel; }
    bool isButtonPressed() const { return bButtonPress; }

signals:
    // The web title bar took over (true), or the plain one stays (false, after saying why).
    void webTitleBarSettled(bool webShown);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

public slots:
    void onClose();
    void onMaxNormal();
    void onMinimal();
    void onButtonPress();

private:
    void buildPlainBar();
    bool createWebView();
    void pageLoaded(bool ok);
    void keepPlainBar(const QString &why);

    QWidget *m_plainBar = nullptr;
    QToolButton *m_minButton = nullptr;
    QToolButton *m_maxButton = nullptr;
    QToolButton *m_closeButton = nullptr;
    QWidget *pWebView = nullptr;
    WebTitleBarView *m_webBar = nullptr;   // the library's side of pWebView (page, scripts)
    QString m_pageFile;
    bool m_loadWhenShown = false;
    bool bButtonPress = false;
    QLabel *pTitleLabel;
    TitleBarBridge *m_bridge = nullptr;
};
