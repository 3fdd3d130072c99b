#pragma once
// Where a window of ours opens: centred on the window it belongs to, or on the screen when it
// belongs to none, and kept wholly on that screen. Called before the window is first shown, so a
// window manager takes the position from the program instead of choosing one (and Qt knows where
// the window is: a popup such as a combo box list opens at its widget).
//
//     void MyDialog::showEvent(QShowEvent *event)
//     {
//         placeOnOwner(this, parentWidget());
//         QDialog::showEvent(event);
//     }
class QRect;
class QSize;
class QWidget;

// The rectangle a window of size `size` takes to be centred on `owner` and inside
// `available` (a window larger than `available` keeps its top-left corner on it).
QRect centredInside(const QRect &owner, const QSize &size, const QRect &available);

// Moves `window` (a top-level widget) onto `owner`'s window, or the primary screen without one.
// While the window manager maps the window, Qt may take a stale position from it (a frameless
// window reparented by openbox came out "at 0,0" while shown elsewhere, and a combo box's list
// then opened at the screen's corner); for a moment after the window shows, a position that
// differs from the one asked for is asked for again, which makes the window system report the
// true one.
void placeOnOwner(QWidget *window, const QWidget *owner);
