// quillmark-cli qr TEXT --png FILE [--scale N]
// Writes the QR Code of TEXT as the network panel shows it (99 x 99 pixels), or with --scale N
// the whole symbol and its margin at N pixels per module.
#include "base/AtomicFile.h"
#include "cli/ArgumentText.h"
#include "cli/CliCommand.h"
#include "cli/CommandLine.h"
#include "network/qr/QrCodeEncoder.h"
#include "network/qr/QrCodeImage.h"

#include <QBuffer>
#include <memory>

namespace {

// Keeps the largest picture (version 40) under 4000 pixels a side.
constexpr int kMaxScale = 20;

int runQr(const QStringList &args)
{
    CommandLine line("qr", QStringLiteral("Writes the QR Code of TEXT as a PNG picture: 99 x 99 pixels as the "
                                          "network panel shows it, or with --scale the whole symbol."));
    line.addArgument(QStringLiteral("TEXT"), QStringLiteral("the data, taken byte for byte as given"));
    line.addOption(QStringLiteral("png"), QStringLiteral("FILE"), QStringLiteral("the picture to write (required)"));
    line.addOption(QStringLiteral("scale"), QStringLiteral("N"),
                   QStringLiteral("pixels per module, 1 to %1, for the whole symbol and its margin").arg(kMaxScale));
    line.setNotes(QStringLiteral("A TEXT that begins with '-' follows \"--\": quillmark-cli qr --png out.png -- -x"));
    int exitCode = 0;
    if (!line.parse(args, &exitCode))
        return exitCode;
    const QString pngPath = line.value(QStringLiteral("png"));
    if (pngPath.isEmpty())
        return line.usageError(QStringLiteral("--png FILE is required"));
    int scale = 0;
    if (line.isSet(QStringLiteral("scale"))
        && !line.readNumber(QStringLiteral("--scale"), line.value(QStringLiteral("scale")), 1, kMaxScale, &scale))
        return kUsageError;

    // The bytes as typed, also those that are not UTF-8: byte mode carries any byte.
    const QByteArray bytes = argumentBytes(line.argument(0));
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
    reportField(QStringLiteral("file"), pngPath);
    reportField(QStringLiteral("size"), image.width());
    return 0;
}

CliCommand qrCommand("qr", "qr TEXT --png FILE [--scale N]", runQr);

}   // namespace
