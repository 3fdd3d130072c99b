#pragma once
// Pictures of QR Code symbols, as the network panel shows a device's cloud ID.
#include <QByteArray>
#include <QImage>

class CQrCodeEncoder;

// Side of the picture in the network panel, in pixels.
constexpr int kQrPanelImageSize = 99;

// An encoded symbol as an RGB image with `scale` pixels per module: a margin of 4 modules in
// the panel's grey (220, 220, 220), dark modules black and light modules white.
QImage qrSymbolImage(const CQrCodeEncoder &encoder, int scale = 1);

// The cloud ID's picture for the network panel: level L, the smallest version that holds it,
// mask 0, drawn with its margin and scaled to 99 x 99 pixels by nearest neighbour. A null image
// when the text cannot be encoded (empty, or more than the largest version holds); the panel
// then keeps the picture it showed.
QImage cloudIdQrImage(const QByteArray &cloudId);
