// Times makeCramfs against mkfs.cramfs on the same trees, generated at run time into a temporary
// folder: a start-up logo picture, and a 50 MB tree of mixed files. Each tool runs several times
// in turn; the medians are compared. Usage: bench_cramfs [repetitions]
#include "upgrade/cramfs/Cramfs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <sys/resource.h>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <thread>
#include <vector>
#include <zlib.h>

namespace {

// Fixed-seed xorshift generator, so every run builds byte-for-byte the same trees and the timings
// always compare the same work. A zero state would stay zero, and each seed used here is nonzero.
struct Rng {
    quint64 state;
    quint32 next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // Returns bits 11 to 42 of the 64-bit state rather than its low half.
        return quint32(state >> 11);
    }
};

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    // Creates the dirN/subN folders on the way; makeMixedTree's paths rely on this, as nothing
    // else creates them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as failure, which stops makeMixedTree and so the whole benchmark.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A 640 x 480 start-up logo: soft gradients, a band of detail and some sensor noise.
bool makeLogoTree(const QString &root)
{
    // At 3 bytes a pixel the picture holds 921,600 bytes, the "900 KB" in main's title; each
    // 1920-byte row is already a multiple of 4, so BMP adds no row padding.
    QImage logo(640, 480, QImage::Format_RGB888);
    Rng rng{12345};
    for (int y = 0; y < logo.height(); ++y) {
        for (int x = 0; x < logo.width(); ++x) {
            // Noise from -3 to 3 on each channel, clamped below so the gradients stay within 0 to
            // 255.
            const int noise = int(rng.next() % 7) - 3;
            // Diagonal stripes of 8 x 8 cells, one cell in three, only in rows 201 to 279; for
            // example x = 16, y = 208 gives 2 + 26 = 28, not a multiple of 3, so that pixel lies
            // outside the band.
            const bool band = y > 200 && y < 280 && ((x / 8 + y / 8) % 3 == 0);
            const int r = std::clamp(x * 255 / 640 + noise, 0, 255);
            const int g = std::clamp(band ? 240 : y * 255 / 480 + noise, 0, 255);
            const int b = std::clamp(band ? 30 : 128 + noise, 0, 255);
            logo.setPixel(x, y, qRgb(r, g, b));
        }
    }
    QDir().mkpath(root);
    return logo.save(root + "/logo.bmp", "BMP");
}

// Prose and configuration text: words of a 3000-word vocabulary, drawn with Zipf-like odds.
QByteArray textLike(Rng &rng, int length)
{
    // Built once, on the first call, from its own seed, so the vocabulary is the same whatever rng
    // the caller passes.
    static const std::vector<QByteArray> vocabulary = [] {
        Rng words{4242};
        std::vector<QByteArray> list;
        for (int i = 0; i < 3000; ++i) {
            QByteArray word;
            // Words of 2 to 10 lowercase letters.
            for (int n = 2 + int(words.next() % 9); n > 0; --n)
                word += char('a' + words.next() % 26);
            list.push_back(word);
        }
        return list;
    }();
    QByteArray bytes;
    // The loop can pass length by at most 10 bytes (a 10-letter word and its separator, started
    // one byte short), which this reserve covers before truncate cuts back to length.
    bytes.reserve(length + 16);
    while (bytes.size() < length) {
        // u runs from 0 to 0.99999, so 3000^u runs from 1 to just under 3000 and the index from 0
        // to 2998; low indices are far likelier, e.g. u = 0.5 gives about 54.8, index 53, so half
        // of all draws fall in the first 54 words.
        const double u = double(rng.next() % 100000) / 100000.0;
        bytes += vocabulary[size_t(std::pow(3000.0, u)) - 1];
        // A newline after about one word in twelve gives the text its line structure.
        bytes += rng.next() % 12 == 0 ? '\n' : ' ';
    }
    bytes.truncate(length);
    return bytes;
}

// Already-compressed media (pictures, video): incompressible.
QByteArray noise(Rng &rng, int length)
{
    // Every byte is written below, each from the low 8 bits of a draw.
    QByteArray bytes(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        bytes[i] = char(rng.next());
    return bytes;
}

// Machine code: 4-byte instructions from a small set of opcodes with random registers and
// occasional immediates.
QByteArray codeLike(Rng &rng, int length)
{
    // Zero-filled so a tail shorter than 4 bytes stays zero; each word is copied in host byte
    // order.
    QByteArray bytes(length, '\0');
    for (int i = 0; i + 4 <= length; i += 4) {
        const quint32 op = rng.next() % 40;
        // Fixed top bits, op in bits 20 to 25, and two 4-bit register fields at bits 16 and 12;
        // the first 8 of the 40 opcodes (one in five) carry a 12-bit immediate, the rest a 4-bit
        // field.
        quint32 word = 0xE0000000u | op << 20 | (rng.next() % 16) << 16 | (rng.next() % 16) << 12;
        word |= op < 8 ? rng.next() % 4096 : (rng.next() % 16);
        memcpy(bytes.data() + i, &word, 4);
    }
    return bytes;
}

// Tables: 32-byte records with a running number, a short name padded with zeros and two values.
QByteArray records(Rng &rng, int length)
{
    // Zeros form each name's padding, bytes 28 to 31 of every record, and any tail shorter than 32
    // bytes.
    QByteArray bytes(length, '\0');
    for (int i = 0; i + 32 <= length; i += 32) {
        const quint32 id = quint32(i / 32);
        memcpy(bytes.data() + i, &id, 4);
        // Names of 3 to 12 capital letters from byte 4, so they end by byte 15 and never reach the
        // values at byte 20.
        for (int n = 0, len = 3 + int(rng.next() % 10); n < len; ++n)
            bytes[i + 4 + n] = char('A' + rng.next() % 26);
        const quint32 a = rng.next() % 100000, b = rng.next();
        memcpy(bytes.data() + i + 20, &a, 4);
        memcpy(bytes.data() + i + 24, &b, 4);
    }
    return bytes;
}

// About 50 MB like a device's file tree: text, machine code, tables, compressed media,
// zero-filled files and duplicates, in 40 folders.
bool makeMixedTree(const QString &root, qint64 &total)
{
    // A fixed seed gives the same tree, and the same total, on every run.
    Rng rng{987654321};
    total = 0;
    std::vector<QByteArray> earlier;
    int index = 0;
    // Stops once 50,000,000 bytes are written, so total passes that by up to the last file's
    // length.
    while (total < 50 * 1000 * 1000) {
        // kind picks the content: 0-2 text (30 %), 3-4 code (20 %), 5 tables (10 %), 6-7 noise (20
        // %), 8 zeros (10 %), 9 a copy of an earlier file (10 %, text while none exists yet).
        const quint32 kind = rng.next() % 10;
        const quint32 roll = rng.next() % 100;
        // 70 % of files take 100 to 16,099 bytes, 25 % 16,000 to 215,999 and 5 % 1,000,000 to
        // 3,999,999; the last group holds most of the bytes.
        const int length = roll < 70 ? int(100 + rng.next() % 16000)
                         : roll < 95 ? int(16000 + rng.next() % 200000)
                                     : int(1000000 + rng.next() % 3000000);
        QByteArray bytes;
        if (kind < 3)
            bytes = textLike(rng, length);
        else if (kind < 5)
            bytes = codeLike(rng, length);
        else if (kind < 6)
            bytes = records(rng, length);
        else if (kind < 8)
            bytes = noise(rng, length);
        else if (kind < 9)
            bytes = QByteArray(length, '\0');
        else if (!earlier.empty())
            bytes = earlier[rng.next() % earlier.size()];
        else
            bytes = textLike(rng, length);
        // The pool of copies holds only the first 50 files under 300,000 bytes, copies included,
        // which bounds its memory.
        if (earlier.size() < 50 && bytes.size() < 300000)
            earlier.push_back(bytes);
        // index % 10 and index % 4 spread the files over 10 x 4 = 40 folders; e.g. index 13 goes
        // to dir3/sub1/file13.dat.
        const QString path = QStringLiteral("%1/dir%2/sub%3/file%4.dat")
                                 .arg(root)
                                 .arg(index % 10)
                                 .arg(index % 4)
                                 .arg(index);
        if (!writeBytes(path, bytes))
            return false;
        total += bytes.size();
        ++index;
    }
    return true;
}

// Takes a copy, so sorting leaves the caller's order; for an even count it returns the upper of
// the two middle values, e.g. the second of two. values must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One entry per repetition for each variant; CPU time is kept only for mkfs.cramfs and the
// default-thread level 9 makeCramfs run.
struct Timings {
    std::vector<double> reference, ours, oursOneThread, oursDefaultLevel;
    std::vector<double> referenceCpu, oursCpu;
};

// CPU time (user + system) in milliseconds of this process or of its waited-for children.
double cpuMs(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    // Same sum as cpuSecondsOf in ProcessTimes.h, scaled to milliseconds.
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
         + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Children's CPU time grows only when a child is waited for; waitForFinished reaps mkfs.cramfs, so
// the difference taken afterwards holds just this run. A failed start or a run over 10 minutes
// makes waitForFinished return false.
bool runReference(const QString &mkfs, const QString &src, const QString &image, double &ms, double *cpu = nullptr)
{
    const double cpuBefore = cpuMs(RUSAGE_CHILDREN);
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    // Discards mkfs.cramfs's standard output rather than buffering it in this process.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(mkfs, {src, image});
    const bool ok = process.waitForFinished(600000) && process.exitCode() == 0;
    // This wall time includes starting the process, which makeCramfs, running inside this process,
    // does not pay.
    ms = double(timer.nsecsElapsed()) / 1e6;
    if (cpu)
        *cpu = cpuMs(RUSAGE_CHILDREN) - cpuBefore;
    return ok;
}

bool runOurs(const QString &src, const QString &image, int threads, double &ms, int level = 9, double *cpu = nullptr)
{
    // RUSAGE_SELF sums every thread of this process, so makeCramfs's worker threads are counted
    // too.
    const double cpuBefore = cpuMs(RUSAGE_SELF);
    CramfsOptions options;
    options.threads = threads;
    options.level = level;
    QElapsedTimer timer;
    timer.start();
    // makeCramfs reports success with 0; threads and level pass straight through, benchTree using
    // 1 for the one-thread run and 9 unless it passes Z_DEFAULT_COMPRESSION.
    const bool ok = makeCramfs(src, image, options) == 0;
    ms = double(timer.nsecsElapsed()) / 1e6;
    if (cpu)
        *cpu = cpuMs(RUSAGE_SELF) - cpuBefore;
    return ok;
}

bool benchTree(const char *title, const QString &src, const QString &work, int repetitions, const QString &mkfs)
{
    Timings t;
    const QString refImage = work + "/reference.img", ourImage = work + "/ours.img";
    // Reused as the output of every run; the warm-up values are discarded.
    double ms;
    // One warm-up of each so both read the tree from the page cache.
    if (!runReference(mkfs, src, refImage, ms) || !runOurs(src, ourImage, 0, ms))
        return false;
    // Each repetition runs all four variants in the same order, so slow spells of the machine fall
    // on every variant alike; each run overwrites the previous image.
    for (int i = 0; i < repetitions; ++i) {
        double cpu = 0;
        if (!runReference(mkfs, src, refImage, ms, &cpu))
            return false;
        t.reference.push_back(ms);
        t.referenceCpu.push_back(cpu);
        if (!runOurs(src, ourImage, 0, ms, 9, &cpu))
            return false;
        t.ours.push_back(ms);
        t.oursCpu.push_back(cpu);
        if (!runOurs(src, ourImage, 1, ms))
            return false;
        t.oursOneThread.push_back(ms);
        if (!runOurs(src, ourImage, 0, ms, Z_DEFAULT_COMPRESSION))
            return false;
        t.oursDefaultLevel.push_back(ms);
    }
    // Ratios below are reference over ours, above 1 when makeCramfs is faster.
    const double ref = median(t.reference), ours = median(t.ours), single = median(t.oursOneThread),
                 sameLevel = median(t.oursDefaultLevel);
    // The sizes are read after the loop, so ours.img is the one the Z_DEFAULT_COMPRESSION run
    // wrote last.
    std::printf("%s\n  mkfs.cramfs %8.1f ms (%lld bytes)\n  makeCramfs  %8.1f ms (%lld bytes)  ratio %.2f\n"
                "  makeCramfs, one thread %8.1f ms  ratio %.2f\n"
                "  makeCramfs at mkfs.cramfs's level %8.1f ms  ratio %.2f\n",
                title, ref, QFileInfo(refImage).size(), ours, QFileInfo(ourImage).size(), ref / ours,
                single, ref / single, sameLevel, ref / sameLevel);
    std::printf("  CPU time: mkfs.cramfs %8.1f ms, makeCramfs %8.1f ms (all threads)\n", median(t.referenceCpu),
                median(t.oursCpu));
    return true;
}

}   // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A non-numeric argument gives atoi 0, raised to 1.
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    // mkfs.cramfs often lives in an sbin folder outside an ordinary user's PATH, hence the second
    // search.
    QString mkfs = QStandardPaths::findExecutable("mkfs.cramfs");
    if (mkfs.isEmpty())
        mkfs = QStandardPaths::findExecutable("mkfs.cramfs", {"/usr/sbin", "/sbin"});
    if (mkfs.isEmpty()) {
        std::fprintf(stderr, "bench_cramfs: mkfs.cramfs not found (util-linux-extra)\n");
        return 1;
    }
    // The folder and both trees are removed when work goes out of scope at main's end.
    QTemporaryDir work;
    qint64 mixedBytes = 0;
    if (!work.isValid() || !makeLogoTree(work.filePath("logo")) || !makeMixedTree(work.filePath("mixed"), mixedBytes)) {
        std::fprintf(stderr, "bench_cramfs: cannot generate the trees\n");
        return 1;
    }
    std::printf("ratio = mkfs.cramfs time / makeCramfs time (above 1: makeCramfs is faster); "
                "medians of %d runs; %u cores\n",
                repetitions, std::thread::hardware_concurrency());
    std::printf("makeCramfs compresses at level 9; mkfs.cramfs at zlib's default level, and runs as a process\n");
    bool ok = benchTree("logo picture (900 KB)", work.filePath("logo"), work.path(), repetitions, mkfs);
    // The 50 MB tree takes half the repetitions, at least one: the default 5 gives 2, whose median
    // is the slower run. The && skips it once the logo run has failed; the title's MB count is
    // rounded down.
    ok = ok && benchTree(qPrintable(QStringLiteral("mixed tree (%1 MB)").arg(mixedBytes / 1000000)), work.filePath("mixed"), work.path(), std::max(1, repetitions / 2), mkfs);
    if (!ok) {
        std::fprintf(stderr, "bench_cramfs: a run failed\n");
        return 1;
    }
    return 0;
}
