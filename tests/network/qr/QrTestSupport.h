#pragma once
// Helpers for the QR Code tests: an independent reader of the data bit stream and the zbarimg
// decoder as an outside oracle.
#include "network/qr/QrCodeEncoder.h"
#include "network/qr/QrCodeTables.h"
#include "support/ProcessRun.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qrtest {

// One segment read back from the data codewords.
struct Segment {
    char mode;   // 'N' numeric, 'A' alphanumeric, 'B' 8-bit byte, 'K' Kanji
    int count;   // characters (Kanji characters count once)
    QByteArray bytes;
};

struct Stream {
    QList<Segment> segments;
    int bits = 0;        // data bits before the terminator
    bool valid = true;   // false on an unknown mode indicator or a stream cut short

    QByteArray text() const
    {
        QByteArray all;
        for (const Segment &s : segments)
            all += s.bytes;
        return all;
    }
    // "B13 N3": modes and character counts.
    QString layout() const
    {
        QStringList parts;
        for (const Segment &s : segments)
            parts << QStringLiteral("%1%2").arg(QChar(s.mode)).arg(s.count);
        return parts.join(' ');
    }
};

// Width of the character count of a mode ('N', 'A', 'B', 'K') in a version.
inline int countWidth(char mode, int version)
{
    const int group = version <= 9 ? 0 : version <= 26 ? 1
                                                       : 2;
    static const int widths[4][3] = {{10, 12, 14}, {9, 11, 13}, {8, 16, 16}, {8, 10, 12}};
    return widths[mode == 'N' ? 0 : mode == 'A' ? 1
                                : mode == 'B'   ? 2
                                                : 3][group];
}

// Reads the segments of the data codewords of an encoded symbol, as a decoder would.
inline Stream readStream(const CQrCodeEncoder &encoder)
{
    const int capacityBits = qrtables::dataCodewords(encoder.level, encoder.version) * 8;
    int position = 0;
    Stream stream;
    auto read = [&](int count) {
        unsigned value = 0;
        for (int i = 0; i < count; ++i, ++position) {
            if (position >= capacityBits) {
                stream.valid = false;
                return 0u;
            }
            value = value << 1 | ((encoder.dataCodewords[position / 8] >> (7 - position % 8)) & 1);
        }
        return value;
    };
    static const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    while (capacityBits - position >= 4 && stream.valid) {
        const int start = position;
        const unsigned indicator = read(4);
        if (indicator == 0) {
            stream.bits = start;
            return stream;
        }
        Segment s{};
        switch (indicator) {
        case 1: s.mode = 'N'; break;
        case 2: s.mode = 'A'; break;
        case 4: s.mode = 'B'; break;
        case 8: s.mode = 'K'; break;
        default: stream.valid = false; return stream;
        }
        s.count = int(read(countWidth(s.mode, encoder.version)));
        int left = s.count;
        while (left > 0 && stream.valid) {
            switch (s.mode) {
            case 'N': {
                const int digits = qMin(left, 3);
                const unsigned value = read(digits == 3 ? 10 : digits == 2 ? 7
                                                                           : 4);
                s.bytes += QByteArray::number(value).rightJustified(digits, '0');
                left -= digits;
                break;
            }
            case 'A':
                if (left >= 2) {
                    const unsigned value = read(11);
                    s.bytes += kAlphabet[qMin(value / 45, 44u)];
                    s.bytes += kAlphabet[value % 45];
                    left -= 2;
                } else {
                    s.bytes += kAlphabet[qMin(read(6), 44u)];
                    left -= 1;
                }
                break;
            case 'B':
                s.bytes += char(read(8));
                left -= 1;
                break;
            default: {
                const unsigned value = read(13);
                unsigned sjis = (value / 0xC0) << 8 | (value % 0xC0);
                sjis += sjis < 0x1F00 ? 0x8140 : 0xC140;
                s.bytes += char(sjis >> 8);
                s.bytes += char(sjis & 0xFF);
                left -= 1;
                break;
            }
            }
        }
        stream.segments << s;
        stream.bits = position;
    }
    return stream;
}

// The bytes zbarimg reads from a picture, without any change of character set; a null array
// when it finds no symbol.
inline QByteArray zbarDecode(const QString &pngPath)
{
    const ProcessRun zbar = runProcess("zbarimg", {"--raw", "-q", "--nodbus", "-Sbinary", pngPath});
    return zbar.succeeded() ? zbar.out : QByteArray();
}

}   // namespace qrtest
