#include "ui/Tolvane.h"

#include "network/gui/NetParamWidget.h"
#include "ui/CMyMainTop.h"
#include "ui/LeftWidget.h"
#include "widgets/OwnerPlacement.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>

Tolvane::Tolvane(QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint);
    menuBar()->hide();

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    setCentralWidget(central);

    pMainTop = new CMyMainTop(this);
    pMainTop->setFixedHeight(45);
    layout->addWidget(pMainTop);
    connect(pMainTop, &CMoveWndHander::toMove, this, &Tolvane::onHanderMove, Qt::DirectConnection);

    auto *panelFrame = new QFrame(central);
    panelFrame->setObjectName(QStringLiteral("panelFrame"));
    auto *panelLayout = new QHBoxLayout(panelFrame);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    layout->addWidget(panelFrame);
    createPanels(panelLayout);

    resize(QSize(800, 500).expandedTo(minimumSizeHint()));
    // Centred on the screen, also where no window manager places it (it would open at 0,0).
    placeOnOwner(this, nullptr);
}

// The device panel, then the network panel, both children of the main window, left to right,
// wired directly: a selected or logged-in device shows in the network panel, which hands back
// changed settings and the admin password it was given.
void Tolvane::createPanels(QHBoxLayout *panelLayout)
{
    registerDevInfoMetaType();
    auto *left = new LeftWidget(this);
    pLeftWidget = left;
    panelLayout->addWidget(left);

    auto *net = new NetParamWidget(this);
    pNetParamWidget = net;
    net->setDeviceTable(left);
    panelLayout->addWidget(net);

    connect(left, &LeftWidget::sendDevInfoSignal, net, &NetParamWidget::RecvDevInfoSlots,
            Qt::DirectConnection);
    connect(left, &LeftWidget::sendloginSignal, net, &NetParamWidget::RecvLoginInfo,
            Qt::DirectConnection);
    connect(net, &NetParamWidget::sendUpdateDataSingal, left, &LeftWidget::updateNetParam,
            Qt::DirectConnection);
    connect(net, &NetParamWidget::sendpasswordSignal, left, &LeftWidget::RecvpasswordInfo,
            Qt::DirectConnection);
}

void Tolvane::onHanderMove(int ndx, int ndy)
{
    if (windowState() & Qt::WindowMaximized)
        return;
    move(pos() + QPoint(ndx, ndy));
}

void Tolvane::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setBrush(Qt::transparent);
    painter.setPen(QColor(105, 105, 105));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    QMainWindow::paintEvent(event);
}

void Tolvane::closeEvent(QCloseEvent *event)
{
    auto *panel = qobject_cast<LeftWidget *>(pLeftWidget);
    if (panel && !panel->confirmClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
