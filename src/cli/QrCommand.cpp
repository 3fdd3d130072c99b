// quillmark-cli qr TEXT --png FILE [--scale N]
// Writes the QR Code of TEXT as the network panel shows it (99 x 99 pixels), or with --scale N
// the whole symbol and its margin at N pixels per module.
#include "app/AtomicFile.h"
#include "cli/CliCommand.h"
#include "network/qr/QrCodeEncoder.h"
#include "network/qr/QrCodeImage.h"

#include <QBuffer>
#include <memory>

namespace {

// Keeps the largest picture (version 40) under 4000 pixels a side.
constexpr int kMaxScale = 20;

int runQr(const QStringList &args)
{
    QString text;
    QString pngPath;
    int scale = 0;
    bool haveText = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if ((arg == "--png" || arg == "--scale") && i + 1 >= args.size()) {
            cliErr(QStringLiteral("qr: %1 needs a value\n").arg(arg));
            return 2;
        }
        if (arg == "--png") {
            pngPath = args.at(++i);
        } else if (arg == "--scale") {
            bool ok = false;
            scale = args.at(++i).toInt(&ok);
            if (!ok || scale < 1 || scale > kMaxScale) {
                cliErr(QStringLiteral("qr: --scale takes a whole number from 1 to %1\n").arg(kMaxScale));
                return 2;
            }
        } else if (!haveText) {
            text = arg;
            haveText = true;
        } else {
            cliErr(QStringLiteral("qr: unexpected argument '%1'\n").arg(arg));
            return 2;
        }
    }
    if (!haveText || pngPath.isEmpty()) {
        cliErr("usage: quillmark-cli qr TEXT --png FILE [--scale N]\n");
        return 2;
    }

    const QByteArray bytes = text.toLocal8Bit();
    QImage image;
    if (scale == 0) {
        image = cloudIdQrImage(bytes);
    } else {
        const auto encoder = std::make_unique<CQrCodeEncoder>();
        if (!bytes.isEmpty() && encoder->encode(0, 0, 1, 0, bytes.constData(), int(bytes.size())))
            image = qrSymbolImage(*encoder, scale);
    }
    if (image.isNull()) {
        cliErr("qr: the text is empty or too long for a QR code\n");
        return 1;
    }
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        cliErr("qr: the picture cannot be encoded as PNG\n");
        return 1;
    }
    QString error;
    if (!writeFileAtomically(pngPath, png, &error)) {
        cliErr(QStringLiteral("qr: cannot write %1\n").arg(error));
        return 1;
    }
    return 0;
}

CliCommand qrCommand("qr", "qr TEXT --png FILE [--scale N]", runQr);

} // namespace
