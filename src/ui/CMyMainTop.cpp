/*
 * Builds the main window's title bar. A plain bar of title and window buttons works at once, and a
 * web-engine bar is loaded after the window is first drawn. The web bar replaces the plain bar
 * only when its page loads, and webTitleBarSettled reports which bar stayed. Drags reach
 * CMoveWndHander's toMove. Presses on the plain bar's empty part drag directly; for the web view,
 * an event filter on the view and its child widgets feeds beginDrag and dragTo.
 */
#include "ui/CMyMainTop.h"

#include "app/AppConfig.h"
#include "app/Startup.h"
#include "ui/TitleBarBridge.h"
#include "ui/WebEngineSetup.h"
#include "ui/WebTitleBar.h"
#include "widgets/CMessageBox.h"

#include <QApplication>
#include <QChildEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

CMyMainTop::CMyMainTop(QWidget *parent)
    : CMoveWndHander(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildPlainBar();
    layout->addWidget(m_plainBar);

    pTitleLabel = new QLabel(tr("Quillmark"), this);
    pTitleLabel->setObjectName(QStringLiteral("TitleName"));
    pTitleLabel->setFixedSize(200, 32);
    // The label ignores the mouse, so presses on the title reach what lies beneath and can start a
    // drag.
    pTitleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
}

CMyMainTop::~CMyMainTop()
{
    delete pWebView;
}

// The bar the window opens with: the page's colour, the title (pTitleLabel, on top) and the
// three window buttons on the right. Presses on its empty part reach this frame: they drag.
void CMyMainTop::buildPlainBar()
{
    m_plainBar = new QFrame(this);
    m_plainBar->setObjectName(QStringLiteral("PlainTitleBar"));
    m_plainBar->setStyleSheet(QStringLiteral(
        "#PlainTitleBar { background: #3a3f47; }"
        "#PlainTitleBar QToolButton { color: #e8e8e8; background: transparent; border: none;"
        " min-width: 36px; min-height: 30px; font-size: 14px; }"
        "#PlainTitleBar QToolButton:hover { background: #50565f; }"
        "#PlainTitleBar QToolButton#PlainCloseButton:hover { background: #c42b1c; }"));
    auto *row = new QHBoxLayout(m_plainBar);
    row->setContentsMargins(0, 0, 4, 0);
    row->setSpacing(0);
    row->addStretch();
    auto button = [&](const char *name, const QString &glyph, const QString &tip) {
        auto *b = new QToolButton(m_plainBar);
        b->setObjectName(QLatin1String(name));
        b->setText(glyph);
        b->setToolTip(tip);
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b, 0, Qt::AlignTop);
        return b;
    };
    m_minButton = button("PlainMinButton", QStringLiteral("\u2013"), tr("Minimize"));
    m_maxButton = button("PlainMaxButton", QStringLiteral("\u25a1"), tr("Maximize"));
    m_closeButton = button("PlainCloseButton", QStringLiteral("\u2715"), tr("Close"));
    connect(m_minButton, &QToolButton::clicked, this, &CMyMainTop::onMinimal);
    connect(m_maxButton, &QToolButton::clicked, this, &CMyMainTop::onMaxNormal);
    connect(m_closeButton, &QToolButton::clicked, this, &CMyMainTop::onClose);
}

bool CMyMainTop::webBarShown() const
{
    return pWebView && !pWebView->isHidden();
}

void CMyMainTop::loadPageWhenShown(const QString &pageFile)
{
    // An empty pageFile means the default page in the runtime files folder. update() schedules a
    // paint, and that paint starts the load.
    m_pageFile = pageFile.isEmpty() ? titleBarPagePath(runtimeFilesDir()) : pageFile;
    m_loadWhenShown = true;
    update();
}

void CMyMainTop::paintEvent(QPaintEvent *event)
{
    CMoveWndHander::paintEvent(event);
    if (!m_loadWhenShown)
        return;
    // The window has been drawn: load the engine once the event loop is back.
    m_loadWhenShown = false;
    QTimer::singleShot(0, this, [this] { loadPage(m_pageFile); });
}

void CMyMainTop::loadPage(const QString &pageFile)
{
    m_loadWhenShown = false;
    // The view is created on the first load only; when creation fails, the plain bar was already
    // kept and nothing loads. Later calls reuse the view.
    if (!pWebView && !createWebView())
        return;
    m_pageFile = pageFile;
    m_webBar->load(pageFile);
}

// The view waits hidden behind the plain bar until its page has loaded.
bool CMyMainTop::createWebView()
{
    QString reason = webEngineUnavailableReason();
    // When webEngineUnavailableReason gives a reason, the factory is never asked; in either
    // failure, reason explains the fallback.
    WebTitleBarFactory *factory = reason.isEmpty() ? webTitleBarFactory(&reason) : nullptr;
    if (!factory) {
        keepPlainBar(reason);
        return false;
    }
    m_bridge = new TitleBarBridge(this);
    WebTitleBarEvents events;
    events.loadFinished = [this](bool ok) { pageLoaded(ok); };
    // This can come after the page had loaded; keepPlainBar then hides the view and shows the
    // plain bar again.
    events.pageStopped = [this](int code) {
        keepPlainBar(QStringLiteral("the web title bar's page stopped (status %1); "
                                    "the plain title bar takes its place")
                         .arg(code));
    };
    m_webBar = factory->create(this, m_bridge, std::move(events));
    pWebView = m_webBar->widget();
    // The view hands its input to a child widget that renders the page: watch both.
    pWebView->installEventFilter(this);
    // Index 0 puts the view before the plain bar in the same row.
    static_cast<QHBoxLayout *>(layout())->insertWidget(0, pWebView);
    return true;
}

void CMyMainTop::pageLoaded(bool ok)
{
    if (!ok) {
        keepPlainBar(QStringLiteral("%1: the web title bar's page could not be loaded; the plain "
                                    "title bar stays")
                         .arg(m_pageFile));
        return;
    }
    pWebView->show();
    m_plainBar->hide();
    // The label is raised after every switch so it stays above whichever bar is showing.
    pTitleLabel->raise();
    emit webTitleBarSettled(true);
}

void CMyMainTop::keepPlainBar(const QString &why)
{
    if (pWebView)
        pWebView->hide();
    m_plainBar->show();
    pTitleLabel->raise();
    // The reason goes to the startup problems, and the signal reports that the plain bar stayed.
    printStartupProblems({why});
    emit webTitleBarSettled(false);
}

bool CMyMainTop::eventFilter(QObject *watched, QEvent *event)
{
    // Each widget the view gains also gets this filter, so input reaching the page's rendering
    // child is seen; the ChildAdded event itself passes on.
    if (pWebView && watched == pWebView && event->type() == QEvent::ChildAdded) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType())
            child->installEventFilter(this);
        return false;
    }
    // Only the view and its direct children are handled here; any other object goes to the base
    // filter.
    if (!pWebView || (watched != pWebView && watched->parent() != pWebView))
        return CMoveWndHander::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The press starts a drag but is not consumed, so the page still gets the click.
        beginDrag(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return false;
    case QEvent::MouseButtonRelease:
        // Clearing bButtonPress ends a press that onButtonPress marked, so the next press can drag
        // again.
        bPressed = false;
        bButtonPress = false;
        return false;
    // A double-click toggles maximize and is consumed.
    case QEvent::MouseButtonDblClick:
        onMaxNormal();
        return true;
    case QEvent::MouseMove:
        // While bButtonPress is set, moves do not drag; every move on the view is consumed either
        // way.
        if (bPressed && !bButtonPress)
            dragTo(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    default:
        return false;
    }
}

void CMyMainTop::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        onMaxNormal();
}

void CMyMainTop::resizeEvent(QResizeEvent *event)
{
    CMoveWndHander::resizeEvent(event);
    // The label is placed at x 40 after each resize and raised above the bars.
    pTitleLabel->move(40, 0);
    pTitleLabel->raise();
}

void CMyMainTop::onMaxNormal()
{
    QWidget *top = window();
    if (top->isMaximized())
        top->showNormal();
    else
        top->showMaximized();
    // The state is read after the change. Normal shows the maximize square and sends "1" to
    // changeMaxNormalPix; maximized shows the restore glyph and sends "0".
    const bool normal = !top->isMaximized();
    m_maxButton->setText(normal ? QStringLiteral("\u25a1") : QStringLiteral("\u2750"));
    m_maxButton->setToolTip(normal ? tr("Maximize") : tr("Restore"));
    if (m_webBar)
        m_webBar->runJavaScript(QStringLiteral("changeMaxNormalPix(\"%1\")").arg(normal ? 1 : 0));
}

void CMyMainTop::onMinimal()
{
    window()->showMinimized();
}

void CMyMainTop::onButtonPress()
{
    bButtonPress = true;
}

void CMyMainTop::onClose()
{
    const int answer = CMessageBox::question(window(), QString(),
                                             tr("Are you sure you want to exit?"), tr("Yes"), tr("No"));
    // All windows close only when the question returns 0.
    if (answer == 0)
        QApplication::closeAllWindows();
}
