#pragma once
// The picture a simulated camera serves as its snapshot: a small JPEG showing the device's name
// (and address), so a person can tell the cameras apart. Drawn with a built-in 5x7 pixel font:
// the simulator needs no fonts and no display.
#include <QByteArray>
#include <QString>

// A 320x180 JPEG with the two lines of text; empty when Qt cannot write JPEG here.
QByteArray snapshotJpeg(const QString &line1, const QString &line2);
