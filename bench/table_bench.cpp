// Times filling the device panel's table after a search, for 1,000 and 4,096 devices: from the
// first device delivered to the panel to the last row shown (the view scrolled to the end and
// painted). The search's own wait is not counted: a scripted SDK answers at once, and the devices
// travel the real way, through the search thread's queued signals into fillDeviceTable.
// The search thread has queued every device before the timer starts, so only the table's work is
// timed, up to the last row in the table and up to the last row painted (the view scrolled to the
// end). Prints the fastest and the median of a few runs per size and the ratio 4096/1000, which
// is about 4.1 when the fill is linear (the fastest run is the least disturbed by other load).
#include "devices/sdk/DeviceSdk.h"
#include "devices/search/CSearchDeviceThread.h"
#include "ui/LeftWidget.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Answers every search at once with `devices` devices of distinct MACs and addresses.
class ScriptedFleet : public DeviceSdk {
public:
    int devices = 0;

    void SdkStartup(int, int) override {}
    void SdkSetConnectPolicy(int, int) override {}
    void SdkShutdown() override {}
    int SdkLogin(const char *, uint16_t, const char *, const char *, DEVICE_INFO_BLOCK *, int,
                 int *error) override
    {
        *error = SDK_LOGIN_NO_DEVICE;
        return 0;
    }
    void SdkLogout(int) override {}
    int SdkLastError() override { return 0; }
    int SdkReadConfig(int, int, int, void *, int, int *, int) override { return -2; }
    int SdkWriteConfig(int, int, int, const void *, int, int) override { return -2; }
    int SdkWriteConfigWithoutLogin(int, int, const void *, int, int) override { return -2; }
    uint8_t SdkReboot(int, int, int) override { return 0; }
    uint8_t SdkScanLan(void *buffer, int size, int *bytesWritten, int) override
    {
        const int count = std::min(devices, size / int(sizeof(SDK_CONFIG_NET_COMMON_V2)));
        auto *records = static_cast<SDK_CONFIG_NET_COMMON_V2 *>(buffer);
        for (int i = 0; i < count; ++i) {
            SDK_CONFIG_NET_COMMON_V2 r{};
            std::snprintf(r.Mac, sizeof r.Mac, "00:12:31:%02x:%02x:%02x", i >> 16 & 0xFF,
                          i >> 8 & 0xFF, i & 0xFF);
            if (i % 3)
                std::snprintf(r.SerialNo, sizeof r.SerialNo, "%016llx", 0x9f2c41e0aa01b2c3ull + i);
            if (i % 5)
                std::snprintf(r.SoftwareVersion, sizeof r.SoftwareVersion, "V4.02.R11.%d", 34500140 + i % 3);
            const uint8_t ip[4] = {10, uint8_t(i >> 16), uint8_t(i >> 8), uint8_t(i)};
            std::memcpy(r.HostIP, ip, 4);
            r.TCPPort = 34567;
            r.BuildTime[0] = 2015;
            r.BuildTime[1] = 3;
            r.BuildTime[2] = 1 + i % 28;
            records[i] = r;
        }
        *bytesWritten = count * int(sizeof(SDK_CONFIG_NET_COMMON_V2));
        return SDK_SCAN_DONE;
    }
    int SdkBeginUpgrade(int, const char *, int, SdkUpgradeProgress, void *) override { return 0; }
    void SdkEndUpgrade(int) override {}
};

struct Fill {
    double rowsMs = -1;    // first row to last row in the table
    double shownMs = -1;   // first row to the last row painted on screen
};

void emptyTable(LeftWidget &panel, ScriptedFleet &fleet)
{
    fleet.devices = 0;
    panel.on_SearchButton_clicked();
    panel.searchThread()->wait();
    QCoreApplication::processEvents();
}

// One search of `devices` devices into an empty table.
Fill fill(LeftWidget &panel, ScriptedFleet &fleet, int devices)
{
    emptyTable(panel, fleet);
    fleet.devices = devices;
    QElapsedTimer sinceFirstRow;
    Fill result;
    const QMetaObject::Connection first =
        QObject::connect(panel.model(), &QAbstractItemModel::rowsInserted, &panel, [&] {
            if (!sinceFirstRow.isValid())
                sinceFirstRow.start();
            if (panel.model()->rowCount() == devices)
                result.rowsMs = sinceFirstRow.nsecsElapsed() / 1e6;
        });
    panel.on_SearchButton_clicked();
    // Every device is queued before the table takes the first: the time is the table's alone,
    // not the search thread's competing with it for the processor.
    panel.searchThread()->wait();
    QElapsedTimer bound;
    bound.start();
    while (panel.model()->rowCount() < devices && bound.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    auto *view = panel.findChild<QTableView *>(QStringLiteral("tableView"));
    view->scrollToBottom();
    view->viewport()->repaint();
    result.shownMs = sinceFirstRow.nsecsElapsed() / 1e6;
    QObject::disconnect(first);
    QCoreApplication::processEvents();
    if (!sinceFirstRow.isValid() || panel.model()->rowCount() != devices)
        return {};
    return result;
}

// The fastest of `runs` fills (the one least disturbed by other work on the machine) and the
// median.
struct Figures {
    Fill fastest;
    Fill median;
};

Figures measure(LeftWidget &panel, ScriptedFleet &fleet, int devices, int runs)
{
    std::vector<Fill> fills;
    for (int i = 0; i < runs; ++i)
        fills.push_back(fill(panel, fleet, devices));
    Figures figures;
    std::sort(fills.begin(), fills.end(), [](const Fill &a, const Fill &b) { return a.rowsMs < b.rowsMs; });
    figures.fastest.rowsMs = fills.front().rowsMs;
    figures.median.rowsMs = fills[fills.size() / 2].rowsMs;
    std::sort(fills.begin(), fills.end(), [](const Fill &a, const Fill &b) { return a.shownMs < b.shownMs; });
    figures.fastest.shownMs = fills.front().shownMs;
    figures.median.shownMs = fills[fills.size() / 2].shownMs;
    return figures;
}

}   // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto fleet = std::make_shared<ScriptedFleet>();
    setDeviceSdk(fleet);
    LeftWidget panel;
    panel.resize(1100, 700);
    panel.show();

    const int runs = 11;
    fill(panel, *fleet, 100);   // warm-up
    const Figures small = measure(panel, *fleet, 1000, runs);
    const Figures large = measure(panel, *fleet, 4096, runs);
    if (small.fastest.rowsMs <= 0 || large.fastest.rowsMs <= 0) {
        std::fprintf(stderr, "bench_table: a search did not fill the table\n");
        return 1;
    }
    std::printf("device table fill from the first device delivered (%d runs each; fastest, median):\n", runs);
    std::printf("   rows   to the last row in the table     to the last row shown\n");
    for (const auto &[rows, f] : {std::pair<int, Figures>{1000, small}, {4096, large}})
        std::printf("  %5d   %6.1f ms %6.1f ms (%4.1f us/row)   %6.1f ms %6.1f ms\n", rows,
                    f.fastest.rowsMs, f.median.rowsMs, f.fastest.rowsMs * 1000 / rows,
                    f.fastest.shownMs, f.median.shownMs);
    std::printf("  ratio 4096/1000: %.2f / %.2f (rows in), %.2f / %.2f (shown); linear: %.2f\n",
                large.fastest.rowsMs / small.fastest.rowsMs, large.median.rowsMs / small.median.rowsMs,
                large.fastest.shownMs / small.fastest.shownMs,
                large.median.shownMs / small.median.shownMs, 4096.0 / 1000.0);
    return 0;
}
