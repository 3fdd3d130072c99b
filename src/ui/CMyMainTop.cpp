#include "ui/CMyMainTop.h"

#include "app/AppConfig.h"
#include "app/Startup.h"
#include "ui/CMessageBox.h"
#include "ui/TitleBarBridge.h"

#include <QApplication>
#include <QChildEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>

CMyMainTop::CMyMainTop(QWidget *parent)
    : CMoveWndHander(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pWebView = new QWebEngineView(this);
    pWebView->setFocusPolicy(Qt::NoFocus);
    pWebView->setContextMenuPolicy(Qt::NoContextMenu);
    pWebView->page()->setBackgroundColor(QColor(0x3a, 0x3f, 0x47));
    // The view hands its input to a child widget that renders the page: watch both.
    pWebView->installEventFilter(this);
    pChannel = new QWebChannel(this);
    pBridge = new TitleBarBridge(this);
    pWebView->page()->setWebChannel(pChannel);
    addJavaScriptObject();
    layout->addWidget(pWebView);

    pTitleLabel = new QLabel(tr("Quillmark"), this);
    pTitleLabel->setObjectName(QStringLiteral("TitleName"));
    pTitleLabel->setFixedSize(200, 32);
    pTitleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CMyMainTop::loadPage()
{
    loadPage(titleBarPagePath(applicationDir()));
}

void CMyMainTop::loadPage(const QString &pageFile)
{
    pWebView->load(QUrl::fromLocalFile(pageFile));
}

void CMyMainTop::addJavaScriptObject()
{
    // The channel keeps the object for every page the view loads.
    pChannel->registerObject(QStringLiteral("qt"), pBridge);
}

bool CMyMainTop::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pWebView && event->type() == QEvent::ChildAdded) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType())
            child->installEventFilter(this);
        return false;
    }
    if (watched != pWebView && watched->parent() != pWebView)
        return CMoveWndHander::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseButtonPress:
        beginDrag(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return false;
    case QEvent::MouseButtonRelease:
        bPressed = false;
        bButtonPress = false;
        return false;
    case QEvent::MouseButtonDblClick:
        onMaxNormal();
        return true;
    case QEvent::MouseMove:
        if (bPressed && !bButtonPress)
            dragTo(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    default:
        return false;
    }
}

void CMyMainTop::resizeEvent(QResizeEvent *event)
{
    CMoveWndHander::resizeEvent(event);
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
    const bool normal = !top->isMaximized();
    pWebView->page()->runJavaScript(
        QStringLiteral("changeMaxNormalPix(\"%1\")").arg(normal ? 1 : 0));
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
    if (answer == 0)
        QApplication::closeAllWindows();
}
