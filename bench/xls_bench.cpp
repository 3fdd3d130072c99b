// Times the device-list export for 1,000 and 4,000 rows and shows how the time grows:
//  - one cycle for the whole table into a new file (what the export does),
//  - one cycle appending the table to a workbook that already holds as many rows (the
//    record editor: the existing workbook is read, edited and written whole),
//  - with --per-row, one cycle per row (appending row by row, as quillmark-cli xls-append
//    does); slow, since every save waits for the disk before it replaces the file,
//  - the reference: LibreOffice headless converting the same rows from CSV to .xls.
// Usage: bench_xls [--no-reference] [--per-row]
#include "maintenance/DeviceExport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>

namespace {

QVector<DeviceExportRow> deviceRows(int count)
{
    QVector<DeviceExportRow> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QStringLiteral("192.168.%1.%2").arg(i / 250).arg(i % 250 + 2), QStringLiteral("34567"),
                     QStringLiteral("00:12:31:%1:%2:%3").arg(i >> 16 & 0xFF, 2, 16, QLatin1Char('0')).arg(i >> 8 & 0xFF, 2, 16, QLatin1Char('0')).arg(i & 0xFF, 2, 16, QLatin1Char('0')),
                     QStringLiteral("%1").arg(quint64(0x9f2c41e0aa01b2c3ull + quint64(i) * 7919), 16, 16),
                     i % 5 ? QStringLiteral("V4.02.R11.%1").arg(34500140 + i % 3) : QString(),
                     i % 5 ? QStringLiteral("2015-03-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')) : QString()});
    return rows;
}

double oneCycleMs(const QString &file, const QVector<DeviceExportRow> &rows)
{
    QFile::remove(file);
    QElapsedTimer t;
    t.start();
    if (exportDevices(file, rows).status != DeviceExportResult::Saved)
        return -1;
    return t.nsecsElapsed() / 1e6;
}

double appendMs(const QString &file, const QVector<DeviceExportRow> &rows)
{
    QFile::remove(file);
    if (exportDevices(file, rows).status != DeviceExportResult::Saved)
        return -1;
    QElapsedTimer t;
    t.start();
    if (exportDevices(file, rows).status != DeviceExportResult::Saved)
        return -1;
    return t.nsecsElapsed() / 1e6;
}

double cyclePerRowMs(const QString &file, const QVector<DeviceExportRow> &rows)
{
    QFile::remove(file);
    QElapsedTimer t;
    t.start();
    for (const DeviceExportRow &r : rows)
        if (exportDevices(file, {r}).status != DeviceExportResult::Saved)
            return -1;
    return t.nsecsElapsed() / 1e6;
}

double libreOfficeMs(const QTemporaryDir &dir, const QString &name, const QVector<DeviceExportRow> &rows)
{
    const QString csv = dir.filePath(name + QStringLiteral(".csv"));
    QFile f(csv);
    if (!f.open(QIODevice::WriteOnly))
        return -1;
    f.write("IP,NETIP Port,MAC,CloudID,HW,FW Release Date\n");
    for (const DeviceExportRow &r : rows)
        f.write(QStringList{r.ip, r.port, r.mac, r.cloudId, r.version, r.date}.join(u',').toUtf8() + "\n");
    f.close();
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("soffice"),
            {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString(),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("xls"),
             QStringLiteral("--outdir"), dir.path(), csv});
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        return -1;
    return t.nsecsElapsed() / 1e6;
}

void report(const char *what, double small, double large)
{
    std::printf("%-40s %10.1f ms %10.1f ms   x%.1f\n", what, small, large, large / small);
}

}   // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const bool reference = !app.arguments().contains(QStringLiteral("--no-reference"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Data.xls"));
    const QVector<DeviceExportRow> small = deviceRows(1000);
    const QVector<DeviceExportRow> large = deviceRows(4000);

    std::printf("%-40s %13s %13s   %s\n", "", "1,000 rows", "4,000 rows", "growth for x4 rows");
    oneCycleMs(file, small);   // warm-up
    const double ourSmall = oneCycleMs(file, small);
    const double ourLarge = oneCycleMs(file, large);
    report("export (one cycle for the table)", ourSmall, ourLarge);
    const double appendSmall = appendMs(file, small);
    const double appendLarge = appendMs(file, large);
    report("append to a workbook of as many rows", appendSmall, appendLarge);
    if (app.arguments().contains(QStringLiteral("--per-row")))
        report("one load-append-save cycle per row", cyclePerRowMs(file, small), cyclePerRowMs(file, large));
    if (reference) {
        libreOfficeMs(dir, QStringLiteral("warmup"), deviceRows(10));   // first start builds the profile
        const double refSmall = libreOfficeMs(dir, QStringLiteral("small"), small);
        const double refLarge = libreOfficeMs(dir, QStringLiteral("large"), large);
        report("reference: LibreOffice CSV to .xls", refSmall, refLarge);
        std::printf("ratio export / reference: %.3f (1,000 rows), %.3f (4,000 rows)\n", ourSmall / refSmall,
                    ourLarge / refLarge);
    }
    const bool ok = ourSmall >= 0 && ourSmall < 1000 && appendSmall >= 0 && appendSmall < 1000;
    std::printf("1,000 rows under one second (new file and append): %s\n", ok ? "yes" : "NO");
    return ok ? 0 : 1;
}
