#pragma once
// The web title bar as the program sees it. The web view lives in a library of its own,
// quillmark_webtitlebar, which the title bar loads once the main window has been drawn: the
// program does not link the web engine, whose libraries would otherwise be loaded and set up
// before the first window. Nothing here needs the web engine's headers.
#include <QtPlugin>

#include <functional>

class QObject;
class QString;
class QWidget;

// The view: a widget of its parent that renders one local page and registers the bridge object
// given at its creation as "qt" on the page's web channel. The page may only load local files.
class WebTitleBarView {
public:
    virtual ~WebTitleBarView() = default;
    virtual QWidget *widget() = 0;
    virtual void load(const QString &pageFile) = 0;
    virtual void runJavaScript(const QString &script) = 0;
};

struct WebTitleBarEvents {
    std::function<void(bool ok)> loadFinished;
    std::function<void(int exitCode)> pageStopped;   // the page's renderer ended
};

class WebTitleBarFactory {
public:
    virtual ~WebTitleBarFactory() = default;
    // A hidden view, a child of parent. Its profile, which keeps nothing on disk, is a child of
    // parent too and must outlive the view: delete the view first.
    virtual WebTitleBarView *create(QWidget *parent, QObject *bridge, WebTitleBarEvents events) = 0;
};

#define WebTitleBarFactory_iid "org.quillmark.WebTitleBarFactory/1"
Q_DECLARE_INTERFACE(WebTitleBarFactory, WebTitleBarFactory_iid)
