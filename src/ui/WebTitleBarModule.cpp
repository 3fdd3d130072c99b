// The library quillmark_webtitlebar: the title bar's HTML page in a web view, with the title
// bar's bridge as "qt" on a web channel. Only this library links the web engine.
#include "ui/WebTitleBar.h"

#include <QColor>
#include <QObject>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

// The title bar's page: our local file and the pages it includes from resources; it never
// navigates anywhere else.
class TitleBarPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        return !isMainFrame || url.isLocalFile();
    }
};

class TitleBarWebView final : public QWebEngineView, public WebTitleBarView {
public:
    TitleBarWebView(QWidget *parent, QObject *bridge, WebTitleBarEvents events)
        : QWebEngineView(parent)
    {
        // Nothing of the page is kept on disk: no cache, no cookies, no storage.
        auto *profile = new QWebEngineProfile(parent);
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        setPage(new TitleBarPage(profile, this));
        hide();
        setFocusPolicy(Qt::NoFocus);
        setContextMenuPolicy(Qt::NoContextMenu);
        page()->setBackgroundColor(QColor(0x3a, 0x3f, 0x47));
        auto *channel = new QWebChannel(this);
        // The channel keeps the object for every page the view loads.
        channel->registerObject(QStringLiteral("qt"), bridge);
        page()->setWebChannel(channel);
        connect(this, &QWebEngineView::loadFinished, this,
                [loaded = events.loadFinished](bool ok) { loaded(ok); });
        connect(page(), &QWebEnginePage::renderProcessTerminated, this,
                [stopped = events.pageStopped](QWebEnginePage::RenderProcessTerminationStatus, int code) {
                    stopped(code);
                });
    }

    QWidget *widget() override { return this; }
    void load(const QString &pageFile) override { QWebEngineView::load(QUrl::fromLocalFile(pageFile)); }
    void runJavaScript(const QString &script) override { page()->runJavaScript(script); }
};

}   // namespace

class WebTitleBarModule : public QObject, public WebTitleBarFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WebTitleBarFactory_iid)
    Q_INTERFACES(WebTitleBarFactory)
public:
    WebTitleBarView *create(QWidget *parent, QObject *bridge, WebTitleBarEvents events) override
    {
        return new TitleBarWebView(parent, bridge, std::move(events));
    }
};

#include "WebTitleBarModule.moc"
