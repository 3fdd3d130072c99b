/*
 * Builds the dark title bar, with a hidden icon, the title and a close button in one row, and
 * moves its window when dragged. The close button closes the whole top-level window. A press first
 * asks the window system to move the window. Only where that is refused does the bar move the
 * window itself, using m_grabOffset from the press, through move events until the left button is
 * released.
 */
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
    // Must run before the style sheet below names a resource picture, or that url would find
    // nothing.
    initWidgetResources();
    setFixedHeight(30);

    m_iconLabel = new QLabel(this);
    m_iconLabel->setObjectName(QStringLiteral("m_pIconLabel"));
    m_iconLabel->setFixedSize(10, 10);
    m_iconLabel->setScaledContents(true);
    // Stays hidden until a caller shows it through iconLabel().
    m_iconLabel->hide();

    m_titleLabel = new QLabel(tr("Setup"), this);
    m_titleLabel->setObjectName(QStringLiteral("whiteLabel"));
    m_titleLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_closeButton = new QToolButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setFixedSize(15, 15);
    m_closeButton->setToolTip(tr("Close"));
    m_closeButton->setStyleSheet(
        QStringLiteral("QToolButton#closeButton{border-image:url(:/Tolvane/Res/sys_cls.png)}"));

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_iconLabel);
    layout->addSpacing(5);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_closeButton);
    layout->setSpacing(0);
    layout->setContentsMargins(10, 0, 10, 0);

    // The object names set in this constructor are the selectors the style sheet matches; renaming
    // one loses its style.
    setObjectName(QStringLiteral("hello"));
    setStyleSheet(QStringLiteral("QWidget#hello{background:#505050}\t\t\t\t  "
                                 "QLabel#whiteLabel{color:#fff;font-weight:bold;}"));

    connect(m_closeButton, &QToolButton::clicked, this, &Titlebar::onClicked);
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
    // Ends any grab this press gave the widget, so the window system can take the pointer for its
    // own move.
    releaseMouse();
    event->accept();
    if (!top->isWindow())
        return;
    if (top->windowHandle() && top->windowHandle()->startSystemMove())
        return;
    if (event->button() == Qt::LeftButton) {
        m_manualMove = true;
        // Example: a press at global (500,300) on a window at (400,250) keeps offset (100,50), so
        // a move to (520,310) puts the window at (420,260).
        m_grabOffset = event->globalPosition().toPoint() - top->pos();
    }
}

void Titlebar::mouseMoveEvent(QMouseEvent *event)
{
    if (m_manualMove)
        window()->move(event->globalPosition().toPoint() - m_grabOffset);
}

void Titlebar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_manualMove = false;
}

void Titlebar::closeEvent(QCloseEvent *event)
{
    event->accept();
}
