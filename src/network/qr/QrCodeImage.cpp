/*
 * Draws an encoded QR symbol into an RGB32 image, with scale by scale pixels per module inside a
 * fixed margin, and builds the cloud ID picture by encoding the ID and scaling that image to the
 * panel size.
 */
#include "network/qr/QrCodeImage.h"

#include "network/qr/QrCodeEncoder.h"

#include <limits>
#include <memory>

namespace {
constexpr int kMarginModules = 4;
constexpr QRgb kMarginColour = qRgb(220, 220, 220);
constexpr QRgb kDarkColour = qRgb(0, 0, 0);
constexpr QRgb kLightColour = qRgb(255, 255, 255);
}   // namespace

QImage qrSymbolImage(const CQrCodeEncoder &encoder, int scale)
{
    const int n = encoder.symbolSize;
    // The margin is added on both sides: version 1 (21 modules) at scale 1 gives (21 + 8) * 1 = 29
    // pixels.
    const int side = (n + 2 * kMarginModules) * scale;
    QImage image(side, side, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    // Filling with the margin colour first leaves only the symbol area to overwrite below.
    image.fill(kMarginColour);
    for (int y = 0; y < n; ++y) {
        for (int row = 0; row < scale; ++row) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine((y + kMarginModules) * scale + row));
            QRgb *pixel = line + kMarginModules * scale;
            for (int x = 0; x < n; ++x) {
                const QRgb colour = encoder.isDark(x, y) ? kDarkColour : kLightColour;
                for (int column = 0; column < scale; ++column)
                    *pixel++ = colour;
            }
        }
    }
    return image;
}

QImage cloudIdQrImage(const QByteArray &cloudId)
{
    // QByteArray sizes can exceed int, and encode() takes its length as an int.
    if (cloudId.isEmpty() || cloudId.size() > std::numeric_limits<int>::max())
        return QImage();
    // About 53 KB: kept off the stack, released when this picture is made.
    const auto encoder = std::make_unique<CQrCodeEncoder>();
    if (!encoder->encode(0, 0, 1, 0, cloudId.constData(), int(cloudId.size())))
        return QImage();
    return qrSymbolImage(*encoder).scaled(kQrPanelImageSize, kQrPanelImageSize,
                                          Qt::IgnoreAspectRatio, Qt::FastTransformation);
}
