#include "widgets/Titlebar.h"

#include "widgets/WidgetResources.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QWindow>

Titlebar::Titlebar(QWidget *parent)
    : QFrame(parent)
{
    initWidgetResources();
    setFixedHeight(30);

    pIconLabel = new QLabel(this);
    pIconLabel->setObjectName(QStringLiteral("m_pIconLabel"));
    pIconLabel->setFixedSize(10, 10);
    pIconLabel->setScaledContents(true);
    pIconLabel->hide();

    pTitleLabel = new QLabel(tr("Setup"), this);
    pTitleLabel->setObjectName(QStringLiteral("whiteLabel"));
    pTitleLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    pCloseButton = new QToolButton(this);
    pCloseButton->setObjectName(QStringLiteral("closeButton"));
    pCloseButton->setFixedSize(15, 15);
    pCloseButton->setToolTip(tr("Close"));
    pCloseButton->setStyleSheet(
        QStringLiteral("QToolButton#closeButton{border-image:url(:/Tolvane/Res/sys_cls.png)}"));

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(pIconLabel);
    layout->addSpacing(5);
    layout->addWidget(pTitleLabel);
    layout->addWidget(pCloseButton);
    layout->setSpacing(0);
    layout->setContentsMargins(10, 0, 10, 0);

    setObjectName(QStringLiteral("hello"));
    setStyleSheet(QStringLiteral("QWidget#hello{background:#505050}\t\t\t\t  "
                                 "QLabel#whiteLabel{color:#fff;font-weight:bold;}"));

    connect(pCloseButton, &QToolButton::clicked, this, &Titlebar::onClicked);
}

void Titlebar::onClicked()
{
    QWidget *top = window();
    if (top->isWindow())
        top->close();
}

void Titlebar::mousePressEvent(QMouseEvent *event)
{
    // The window system moves the window until the button is released. Where it cannot (no
    // window manager, offscreen), the title bar follows the mouse itself.
    QWidget *top = window();
    releaseMouse();
    event->accept();
    if (!top->isWindow())
        return;
    if (top->windowHandle() && top->windowHandle()->startSystemMove())
        return;
    if (event->button() == Qt::LeftButton) {
        bManualMove = true;
        ptGrab = event->globalPosition().toPoint() - top->pos();
    }
}

void Titlebar::mouseMoveEvent(QMouseEvent *event)
{
    if (bManualMove)
        window()->move(event->globalPosition().toPoint() - ptGrab);
}

void Titlebar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        bManualMove = false;
}

void Titlebar::closeEvent(QCloseEvent *event)
{
    event->accept();
}
