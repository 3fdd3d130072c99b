/*
 * Centres a top-level window on its owner's window, or on the screen, keeps it inside the screen's
 * available area, and then holds that position for a short time. placeOnOwner works out the target
 * with centredInside, moves the window there and gives it a PositionKeeper child that remembers
 * the target. For kSettleMs after it is made, the keeper watches the window's Move, WindowActivate
 * and Show events. While the window is in no special state, it asks for the target again once the
 * current event has been handled, and a window state change stops this for good. The keeper
 * deletes itself when the time is up, or goes with the window.
 */
#include "widgets/OwnerPlacement.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>

// Right and bottom are clamped first, then left and top. Example: an owner at left 1700, 400 wide,
// has centre x 1899, so a 400-wide window spans 1700 to 2099; past an area ending at 1919,
// moveRight puts its left at 1520.
QRect centredInside(const QRect &owner, const QSize &size, const QRect &available)
{
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(owner.center());
    if (placed.right() > available.right())
        placed.moveRight(available.right());
    if (placed.bottom() > available.bottom())
        placed.moveBottom(available.bottom());
    if (placed.left() < available.left())
        placed.moveLeft(available.left());
    if (placed.top() < available.top())
        placed.moveTop(available.top());
    return placed;
}

namespace {
// Asks for the placed position again when Qt reports another one while the window is mapped.
class PositionKeeper : public QObject {
public:
    PositionKeeper(QWidget *window, const QPoint &wanted)
        : QObject(window), m_window(window), m_wanted(wanted)
    {
        m_clock.start();
        window->installEventFilter(this);
        // Once the window manager has settled the position stands: later moves are the user's.
        QTimer::singleShot(kSettleMs, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Maximized, minimized or moved on purpose: the position is no longer ours to keep.
        if (watched == m_window && event->type() == QEvent::WindowStateChange) {
            m_clock.invalidate();
            return false;
        }
        if (watched == m_window && m_clock.isValid() && m_clock.elapsed() < kSettleMs
            && m_window->windowState() == Qt::WindowNoState
            && (event->type() == QEvent::Move || event->type() == QEvent::WindowActivate
                || event->type() == QEvent::Show)
            && m_window->isVisible() && m_window->pos() != m_wanted)
            QTimer::singleShot(0, this, [this] {
                if (m_window->pos() != m_wanted)
                    m_window->move(m_wanted);
            });
        return false;
    }

private:
    static constexpr int kSettleMs = 1500;
    QWidget *m_window;
    QPoint m_wanted;
    QElapsedTimer m_clock;
};
}   // namespace

void placeOnOwner(QWidget *window, const QWidget *owner)
{
    const QWidget *ownerWindow = owner ? owner->window() : nullptr;
    QScreen *screen = ownerWindow ? ownerWindow->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // An owner that is not shown has no useful frame, so the window is centred on the screen's
    // available area instead.
    const QRect around = ownerWindow && ownerWindow->isVisible() ? ownerWindow->frameGeometry() : available;
    const QPoint wanted = centredInside(around, window->size(), available).topLeft();
    window->move(wanted);
    const QString keeperName = QStringLiteral("quillmark_position_keeper");
    // Removing the keeper from an earlier show keeps two keepers from pulling the window towards
    // different targets.
    for (QObject *earlier : window->findChildren<QObject *>(keeperName, Qt::FindDirectChildrenOnly))
        delete earlier;
    (new PositionKeeper(window, wanted))->setObjectName(keeperName);
}
