// The network SDK against a running devicesim: search, log-in, records, the write without
// log-in, reboot, factory reset and injected faults. Loopback only.
#include "SdkTestSupport.h"
#include "support/ProcessRun.h"

#include "devices/records/ConfigRecords.h"
#include "devices/protocol/Bytes.h"
#include "devices/protocol/Frame.h"

#include <QElapsedTimer>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QSet>
#include <QTest>
#include <QThread>

#include <thread>

namespace {

// The admin password every simulated device is started with; several tests check that this text
// never shows up in the device log or in a datagram.
const char *kPassword = "Secr3t-pw";

// Runs one LAN search and returns only the whole records it produced, or an empty vector if the
// call fails. The vector is sized from bufferSize, so the SDK can fill up to bufferSize bytes. For
// example, 5700 bytes with the 560-byte records these tests use gives 5700/560 + 1 = 11 slots, of
// which 10 can be returned.
std::vector<SDK_CONFIG_NET_COMMON_V2> search(DeviceSdk &sdk, int timeoutMs, int bufferSize = SDK_SCAN_BUFFER_SIZE)
{
    // Integer division rounds down, so the extra record keeps the vector's storage at least
    // bufferSize bytes. Without it, a size that is not a multiple of the record size would let the
    // SDK write past the end.
    std::vector<SDK_CONFIG_NET_COMMON_V2> records(size_t(bufferSize) / sizeof(SDK_CONFIG_NET_COMMON_V2) + 1);
    int bytes = -1;
    if (!sdk.SdkScanLan(records.data(), bufferSize, &bytes, timeoutMs))
        return {};
    // Any trailing bytes that do not make up a whole record are dropped.
    records.resize(size_t(bytes) / sizeof(SDK_CONFIG_NET_COMMON_V2));
    return records;
}

QString ipText(const uint8_t ip[4])
{
    return QString("%1.%2.%3.%4").arg(ip[0]).arg(ip[1]).arg(ip[2]).arg(ip[3]);
}

// Linear scan that copies the first record whose HostIP matches into out. On a false result, out
// is left as it was.
bool findByAddress(const std::vector<SDK_CONFIG_NET_COMMON_V2> &records, const QString &ip,
                   SDK_CONFIG_NET_COMMON_V2 *out)
{
    for (const auto &r : records) {
        if (ipText(r.HostIP) == ip) {
            *out = r;
            return true;
        }
    }
    return false;
}

// Waits until a log-in to the device succeeds again (after a restart); the handle or 0.
int loginWhenBack(DeviceSdk &sdk, const DeviceSimProcess &sim, int index, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The time each attempt takes counts toward the wait, so the last attempt can run past
    // timeoutMs.
    while (timer.elapsed() < timeoutMs) {
        const int handle = loginTo(sdk, sim, index, "admin", kPassword);
        if (handle > 0)
            return handle;
        QThread::msleep(100);
    }
    return 0;
}

// Parts that are absent from the text come out as 0, because QStringList::value gives an empty
// string for them.
void setAddress(uint8_t out[4], const QString &text)
{
    const QStringList parts = text.split('.');
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(parts.value(i).toUInt());
}

}   // namespace

// Each slot starts its own simulator process and stops it at the end, so the slots share no device
// state. QTest runs them in the order they are declared.
class TestNetworkSdk : public QObject {
    Q_OBJECT
private slots:
    void searchFindsAFleetOf256()
    {
        DeviceSimProcess sim;
        // On a failed start, the simulator's error text becomes the failure message; every test
        // below uses this same pattern.
        QVERIFY2(sim.start({"--count", "256"}), qPrintable(sim.errorString()));
        auto sdk = sdkFor(sim);

        // A 1500 ms wait, with the default buffer, which has room for all 256 answers.
        const auto records = search(*sdk, 1500);
        QCOMPARE(int(records.size()), 256);
        QSet<QString> addresses, macs;
        for (const auto &r : records) {
            addresses.insert(ipText(r.HostIP));
            macs.insert(QString::fromLatin1(fieldText(r.Mac)));
            QCOMPARE(r.TCPPort, 34567);
        }
        // Distinct MACs and distinct addresses each number 256, so no device is missing from or
        // repeated in the result.
        QCOMPARE(macs.size(), 256);
        for (int i = 0; i < 256; ++i)
            QVERIFY2(addresses.contains(sim.deviceAddress(i)), qPrintable(sim.deviceAddress(i)));

        // A smaller buffer takes only whole records, and the search ends once it is full.
        QElapsedTimer timer;
        timer.start();
        // 5700 bytes hold 10 records of 560 bytes with 100 bytes left over, too few for an 11th.
        // Finishing well under the 3000 ms wait shows that the search stops as soon as the buffer
        // is full.
        QCOMPARE(int(search(*sdk, 3000, 10 * 560 + 100).size()), 10);
        QVERIFY(timer.elapsed() < 2500);
        QVERIFY(sim.stop());
    }

    void searchFindsAFleetOf1000AndSaysWhenItOverflows()
    {
        DeviceSimProcess sim;
        QVERIFY2(sim.start({"--count", "1000", "--search-rate", "0"}), qPrintable(sim.errorString()));
        auto sdk = sdkFor(sim);

        const int recordSize = int(sizeof(SDK_CONFIG_NET_COMMON_V2));
        // These records are the destination for the SDK_SCAN_BUFFER_SIZE passed next; the result
        // must be exactly SDK_SCAN_DONE, not merely true.
        std::vector<SDK_CONFIG_NET_COMMON_V2> records(SDK_SCAN_MAX_DEVICES);
        int bytes = -1;
        QCOMPARE(int(sdk->SdkScanLan(records.data(), SDK_SCAN_BUFFER_SIZE, &bytes, 3000)),
                 int(SDK_SCAN_DONE));
        // All 1000 answers fit in the default buffer, and none is counted twice.
        QCOMPARE(bytes, 1000 * recordSize);
        QSet<QString> addresses;
        for (int i = 0; i < 1000; ++i)
            addresses.insert(ipText(records[size_t(i)].HostIP));
        QCOMPARE(addresses.size(), 1000);
        QVERIFY(addresses.contains(sim.deviceAddress(999)));

        // Exactly as many places as devices: full, but nobody was left out.
        QCOMPARE(int(sdk->SdkScanLan(records.data(), 1000 * recordSize, &bytes, 2000)),
                 int(SDK_SCAN_DONE));
        QCOMPARE(bytes, 1000 * recordSize);
        // One place fewer: the device that finds no place ends the search, which says so.
        QElapsedTimer timer;
        timer.start();
        // With room for only 999 records, the result is SDK_SCAN_OVERFLOWED rather than DONE, with
        // every place filled. It arrives well before the 5000 ms wait, because the first answer
        // that finds no room ends the search.
        QCOMPARE(int(sdk->SdkScanLan(records.data(), 999 * recordSize, &bytes, 5000)),
                 int(SDK_SCAN_OVERFLOWED));
        QCOMPARE(bytes, 999 * recordSize);
        QVERIFY(timer.elapsed() < 4000);
        QVERIFY(sim.stop());
    }

    // A device answering one search twice (the search sent twice to the fleet) keeps one
    // place, so repeats cannot push another device out; two devices announcing one MAC each
    // keep a place, carrying the address their answer came from.
    void repeatedAnswersFoldButSharedMacsStayApart()
    {
        DeviceSimProcess sim;
        // Device 1 is given the MAC that device 0 already has; the expected list below shows that
        // device 2 keeps its own.
        QVERIFY2(sim.start({"--count", "3", "--search-spread-ms", "0", "--search-rate", "0",
                            "--set", "1:{\"mac\":\"00:12:34:56:00:00\"}"}),
                 qPrintable(sim.errorString()));
        SdkSettings settings;
        proto::Endpoint fleet;
        QVERIFY(proto::Endpoint::parse(sim.searchDestination().toStdString(), 0, &fleet));
        // Listing the fleet destination twice sends each search twice, so each device answers
        // twice: six answers in all.
        settings.searchDestinations = {fleet, fleet};
        NetworkDeviceSdk sdk(settings);
        sdk.SdkStartup(0, 0);
        // Four slots are allocated, but the SDK is told it has only 3 × 560 bytes. A repeated
        // answer that took a place would fill those three places with fewer than three distinct
        // devices, so getting exactly three entries back proves the repeats were folded.
        std::vector<SDK_CONFIG_NET_COMMON_V2> records(4);
        int bytes = -1;
        QCOMPARE(int(sdk.SdkScanLan(records.data(), 3 * 560, &bytes, 800)), int(SDK_SCAN_DONE));
        QCOMPARE(bytes, 3 * 560);
        QStringList found;
        for (int i = 0; i < 3; ++i)
            found << QString::fromLatin1(fieldText(records[size_t(i)].Mac)) + "@" + ipText(records[size_t(i)].HostIP)
                         + " from " + ipText(records[size_t(i)].SourceIP);
        // Answer order is not fixed, so the list is sorted before comparing. Each entry also
        // carries SourceIP, which must equal the answering device's own address.
        found.sort();
        QCOMPARE(found, (QStringList{"00:12:34:56:00:00@" + sim.deviceAddress(0) + " from " + sim.deviceAddress(0),
                                     "00:12:34:56:00:00@" + sim.deviceAddress(1) + " from " + sim.deviceAddress(1),
                                     "00:12:34:56:00:02@" + sim.deviceAddress(2) + " from " + sim.deviceAddress(2)}));
        QVERIFY(sim.stop());
    }

    void searchWithNothingThereIsEmpty()
    {
        SdkSettings settings;
        proto::Socket silent = proto::udpBind(proto::Endpoint{0x7f000001, 0});
        settings.searchDestinations = {silent.localEndpoint()};
        NetworkDeviceSdk sdk(settings);
        int bytes = -1;
        std::vector<char> buffer(SDK_SCAN_BUFFER_SIZE);
        QElapsedTimer timer;
        timer.start();
        // An empty search still counts as success, with zero bytes, and only returns once the full
        // 300 ms have passed.
        QVERIFY(sdk.SdkScanLan(buffer.data(), int(buffer.size()), &bytes, 300));
        QCOMPARE(bytes, 0);
        QVERIFY(timer.elapsed() >= 290 && timer.elapsed() < 800);    // the whole wait, no longer
        // 100 bytes cannot hold a single record, so the call fails outright.
        QVERIFY(!sdk.SdkScanLan(buffer.data(), 100, &bytes, 200));   // no room for one record
    }

    // Each device from 3 to 7 has one injected fault. Devices 0 to 2 behave normally, so each case
    // maps one cause to the SDK code it must produce.
    void loginResults()
    {
        DeviceSimProcess sim;
        sim.setAdminPassword(kPassword);
        QVERIFY2(sim.start({"--count", "8",
                            "--set", "3:{\"faults\":{\"busy\":true}}",
                            "--set", "4:{\"faults\":{\"notListening\":true}}",
                            "--set", "5:{\"faults\":{\"noAnswer\":true}}",
                            "--set", "6:{\"faults\":{\"garbled\":true}}",
                            "--set", "7:{\"faults\":{\"wrongReply\":true}}"}),
                 qPrintable(sim.errorString()));
        auto sdk = sdkFor(sim);
        // The first value is the 700 ms wait that the time limit inside the case loop is based on.
        sdk->SdkSetConnectPolicy(700, 1);

        struct Case {
            const char *name;
            int device;
            const char *user;
            const char *password;
            int code;
        };
        const Case cases[] = {
            {"wrong password", 0, "admin", "nope", SDK_LOGIN_BAD_PASSWORD},
            {"unknown user", 0, "nobody", "x", SDK_LOGIN_NO_USER},
            {"blacklisted user", 0, "default", "", SDK_LOGIN_BLACKLISTED},
            {"busy device", 3, "admin", kPassword, SDK_SYSTEM_BUSY},
            {"nothing listens", 4, "admin", kPassword, SDK_LOGIN_NO_DEVICE},
            {"no answer", 5, "admin", kPassword, SDK_TIMEOUT},
            {"broken frames", 6, "admin", kPassword, SDK_NETWORK_ERROR},
            // Replies to nothing we asked for are passed over until the wait ends.
            {"wrong replies", 7, "admin", kPassword, SDK_TIMEOUT},
        };
        for (const Case &c : cases) {
            QElapsedTimer timer;
            timer.start();
            // A value no call should produce, so a call that never writes the error fails the
            // check instead of passing by chance.
            int error = 12345;
            QCOMPARE(loginTo(*sdk, sim, c.device, c.user, c.password, &error), 0);
            QVERIFY2(error == c.code, qPrintable(QString("%1: %2").arg(c.name).arg(error)));
            // The call's error and SdkLastError() must agree for every case.
            QCOMPARE(sdk->SdkLastError(), c.code);
            // Connect and each reply wait at most the policy's 700 ms.
            QVERIFY2(timer.elapsed() < 2 * 700 + 500, c.name);
        }

        // Success fills the device information; a second session of the same user is refused.
        DEVICE_INFO_BLOCK info{};
        int error = 0;
        // A successful log-in to device 1 fills info, which is then checked against that same
        // device's search record.
        const int handle = loginTo(*sdk, sim, 1, "admin", kPassword, &error, &info);
        QVERIFY(handle > 0);
        const auto records = search(*sdk, 400);
        SDK_CONFIG_NET_COMMON_V2 found{};
        QVERIFY(findByAddress(records, sim.deviceAddress(1), &found));
        QCOMPARE(fieldText(info.SoftwareVersion), fieldText(found.SoftwareVersion));
        QCOMPARE(memcmp(info.BuildTime, found.BuildTime, sizeof info.BuildTime), 0);
        QVERIFY(!fieldText(info.ModelName).isEmpty());
        // While the first handle is still open, the same user cannot open a second session. After
        // log-out, a new log-in works and gets a fresh handle.
        QCOMPARE(loginTo(*sdk, sim, 1, "admin", kPassword, &error), 0);
        QCOMPARE(error, SDK_LOGIN_ALREADY);
        sdk->SdkLogout(handle);
        const int again = loginTo(*sdk, sim, 1, "admin", kPassword, &error);
        QVERIFY(again > 0);
        QVERIFY(again != handle);

        // Five wrong passwords in a row lock the user; the right one no longer helps.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(loginTo(*sdk, sim, 2, "admin", "bad", &error), 0);
        QCOMPARE(loginTo(*sdk, sim, 2, "admin", kPassword, &error), 0);
        QCOMPARE(error, SDK_LOGIN_USER_LOCKED);

        // No device at all at the address.
        const QByteArray nowhere = (sim.rangePrefix() + ".250.250").toLatin1();
        QCOMPARE(sdk->SdkLogin(nowhere.constData(), 34567, "admin", "", &info, 1, &error), 0);
        QCOMPARE(error, SDK_LOGIN_NO_DEVICE);
        // Text that is not an address at all is reported the same way as an address with no
        // device.
        QCOMPARE(sdk->SdkLogin("not an address", 34567, "admin", "", &info, 1, &error), 0);
        QCOMPARE(error, SDK_LOGIN_NO_DEVICE);

        // The password never reached the device's log, let alone in clear on the wire.
        QVERIFY(!sim.log().contains(kPassword));
        QVERIFY(sim.stop());
    }

    void readAndWriteEveryRecord()
    {
        DeviceSimProcess sim;
        sim.setAdminPassword(kPassword);
        QVERIFY2(sim.start({"--count", "2",
                            "--set", "*:{\"abilities\":{\"wifi\":true}}",
                            "--set", "1:{\"restartToApply\":true,\"faults\":{\"failCommands\":[43]}}"}),
                 qPrintable(sim.errorString()));
        auto sdk = sdkFor(sim);
        // Device 0 applies changes at once; device 1 is used further down for the restart and
        // failing-command cases.
        const int handle = loginTo(*sdk, sim, 0, "admin", kPassword);
        QVERIFY(handle > 0);

        // Each record is read in full. The buffer is pre-filled with a non-zero pattern, and the
        // device must return exactly configRecordSize() bytes for the command.
        for (int command : {CMD_ABILITY, CMD_DDNS_TYPES, CMD_NET_COMMON, CMD_DHCP, CMD_DDNS, CMD_DNS,
                            CMD_MOBILE_PORT, CMD_UPGRADE_INFO, CMD_WIFI, CMD_WIFI_SCAN}) {
            const int size = configRecordSize(command);
            QByteArray buffer(size, '\xAA');
            int returned = -1;
            const int result = sdk->SdkReadConfig(handle, command, -1, buffer.data(), size, &returned, 3000);
            QVERIFY2(result > 0, qPrintable(QString("command %1: %2").arg(command).arg(result)));
            QCOMPARE(returned, size);
        }

        // The network record after a log-in is read in part: only the bytes asked for come.
        NET_COMMON_CONFIG net{};
        int returned = 0;
        // Only 144 bytes are asked for. The byte checked after this lies past them and must keep
        // the zero from net{}, so the SDK writes no more than the size it is given.
        QVERIFY(sdk->SdkReadConfig(handle, CMD_NET_COMMON, -1, &net, 144, &returned, 3000) > 0);
        QCOMPARE(returned, 144);
        QCOMPARE(ipText(net.HostIP), sim.deviceAddress(0));
        QCOMPARE(net.reserved173[0], uint8_t(0));   // beyond 144: untouched

        // Writes take effect and read back.
        struct Change {
            int command;
            int offset;
            QByteArray bytes;
        };
        // Each change is a byte offset and the bytes placed there in a record that was first read
        // back from the device.
        const Change changes[] = {
            {CMD_DHCP, int(offsetof(CONFIG_DHCP_ENTRY, bEnable)) + 33, QByteArray("\x01", 1)},
            {CMD_DDNS, int(offsetof(CONFIG_DDNS_ENTRY, szDomain)), QByteArray("cam.example.test")},
            {CMD_DNS, 0, QByteArray("\x7f\x00\x00\x35", 4)},
            {CMD_MOBILE_PORT, int(offsetof(CONFIG_MOBILE_PORT, nPort)), QByteArray("\x40\x9c\0\0", 4)},
            {CMD_WIFI, int(offsetof(CONFIG_WIFI, szSSID)), QByteArray("quill-test")},
        };
        // Each change is read, patched, written and read again. Comparing the whole record
        // afterwards also shows that the write left all the bytes outside the patch alone.
        for (const Change &c : changes) {
            const int size = configRecordSize(c.command);
            QByteArray record(size, '\0');
            QVERIFY(sdk->SdkReadConfig(handle, c.command, -1, record.data(), size, &returned, 3000) > 0);
            record.replace(c.offset, c.bytes.size(), c.bytes);
            // A device that applies changes at once returns 1; compare SDK_SAVED_RESTART_NEEDED
            // from device 1 below.
            QCOMPARE(sdk->SdkWriteConfig(handle, c.command, -1, record.constData(), size, 3000), 1);
            QByteArray back(size, '\0');
            QVERIFY(sdk->SdkReadConfig(handle, c.command, -1, back.data(), size, &returned, 3000) > 0);
            QVERIFY2(back == record, qPrintable(QString("command %1").arg(c.command)));
        }

        // Device errors come back as they are; a handle that is not logged in does no traffic.
        char buffer[64];
        // An unknown command: the device's own error is passed back unchanged and also becomes the
        // last error.
        QCOMPARE(sdk->SdkReadConfig(handle, 99, -1, buffer, sizeof buffer, &returned, 3000), SDK_ERR_NOT_SUPPORTED);
        QCOMPARE(sdk->SdkLastError(), SDK_ERR_NOT_SUPPORTED);
        QCOMPARE(sdk->SdkWriteConfig(handle, CMD_UPGRADE_INFO, -1, buffer, 64, 3000), SDK_ERR_NOT_SUPPORTED);
        // A handle that was never issued, a null buffer and a logged-out handle each give
        // SDK_ERR_GENERIC.
        QCOMPARE(sdk->SdkReadConfig(handle + 1000, CMD_DNS, -1, buffer, 8, &returned, 3000), SDK_ERR_GENERIC);
        QCOMPARE(sdk->SdkReadConfig(handle, CMD_DNS, -1, nullptr, 8, &returned, 3000), SDK_ERR_GENERIC);
        sdk->SdkLogout(handle);
        QCOMPARE(sdk->SdkReadConfig(handle, CMD_DNS, -1, buffer, 8, &returned, 3000), SDK_ERR_GENERIC);

        // A device that applies changes at its next restart, and a command that fails there.
        const int second = loginTo(*sdk, sim, 1, "admin", kPassword);
        QVERIFY(second > 0);
        CONFIG_MOBILE_PORT port{};
        QVERIFY(sdk->SdkReadConfig(second, CMD_MOBILE_PORT, -1, &port, sizeof port, &returned, 3000) > 0);
        port.nPort = 41000;
        // Device 1 saves the new port but reports that it applies only after a restart.
        QCOMPARE(sdk->SdkWriteConfig(second, CMD_MOBILE_PORT, -1, &port, sizeof port, 3000), SDK_SAVED_RESTART_NEEDED);
        CONFIG_DNS dns{};
        // The injected command failure on device 1 makes both the DNS read and the DNS write fail.
        QCOMPARE(sdk->SdkReadConfig(second, CMD_DNS, -1, &dns, sizeof dns, &returned, 3000), SDK_ERR_GENERIC);
        QCOMPARE(sdk->SdkWriteConfig(second, CMD_DNS, -1, &dns, sizeof dns, 3000), SDK_ERR_GENERIC);
        QVERIFY(sim.stop());
    }

    void writeWithoutLoginReachesAnotherSegment()
    {
        DeviceSimProcess sim;
        sim.setAdminPassword(kPassword);
        QVERIFY2(sim.start({"--count", "3",
                            "--set", "2:{\"restartToApply\":true}"}),
                 qPrintable(sim.errorString()));
        auto sdk = sdkFor(sim);
        // The write below needs a device found by search, so the search runs first; device 1's
        // record is the starting point.
        const auto records = search(*sdk, 400);
        SDK_CONFIG_NET_COMMON_V2 found{};
        QVERIFY(findByAddress(records, sim.deviceAddress(1), &found));

        // The installer's PC is not in the device's segment: the new address is in a third one.
        const QString moved = sim.rangePrefix() + ".77.50";
        // The network record starts from what the search reported, and only the address, mask,
        // gateway and credentials are then changed.
        NET_COMMON_CONFIG net = DevInfoFromSearchRecord(found, 0).NetCommon;
        setAddress(net.HostIP, moved);
        setAddress(net.Submask, "255.255.255.0");
        setAddress(net.Gateway, sim.rangePrefix() + ".77.1");
        copyField(net.UserName, "admin");
        copyField(net.Password, "wrong");
        net.WriteFlag = 1;
        // A wrong password is refused as such, and the device keeps its address.
        QCOMPARE(sdk->SdkWriteConfigWithoutLogin(CMD_NET_COMMON, 254, &net, sizeof net, 3000), SDK_LOGIN_BAD_PASSWORD);

        copyField(net.Password, kPassword);
        const int result = sdk->SdkWriteConfigWithoutLogin(CMD_NET_COMMON, 254, &net, sizeof net, 3000);
        // Either 0 or 1 is accepted as success here.
        QVERIFY2(result == 0 || result == 1, qPrintable(QString::number(result)));

        // The device now answers at its new address, and only there.
        const auto after = search(*sdk, 400);
        SDK_CONFIG_NET_COMMON_V2 now{};
        QVERIFY(findByAddress(after, moved, &now));
        QCOMPARE(fieldText(now.Mac), fieldText(found.Mac));
        QVERIFY(!findByAddress(after, sim.deviceAddress(1), &now));
        DEVICE_INFO_BLOCK info{};
        int error = 0;
        const QByteArray movedText = moved.toLatin1();
        int handle = 0;
        // Up to 30 tries, 100 ms apart, while the device settles at its new address. The sleep
        // sits in the loop's increment, so it also runs once after the try that succeeds.
        for (int attempt = 0; attempt < 30 && handle <= 0; ++attempt, QThread::msleep(100))
            handle = sdk->SdkLogin(movedText.constData(), 34567, "admin", kPassword, &info, 1, &error);
        QVERIFY2(handle > 0, qPrintable(QString::number(error)));

        // A device that applies it at the next restart says so.
        SDK_CONFIG_NET_COMMON_V2 third{};
        QVERIFY(findByAddress(after, sim.deviceAddress(2), &third));
        // Device 2 was started with restartToApply, so a change to its HTTP port is saved for the
        // next restart.
        NET_COMMON_CONFIG later = DevInfoFromSearchRecord(third, 0).NetCommon;
        later.HttpPort = 8080;
        copyField(later.UserName, "admin");
        copyField(later.Password, kPassword);
        QCOMPARE(sdk->SdkWriteConfigWithoutLogin(CMD_NET_COMMON, 254, &later, sizeof later, 3000),
                 SDK_SAVED_RESTART_NEEDED);

        // A MAC no search found: refused at once, nothing is sent (no answer could be told from
        // a host answering in its name).
        NET_COMMON_CONFIG unknown = later;
        copyField(unknown.Mac, "02:00:00:00:00:99");
        const qsizetype mark = sim.log().size();
        QCOMPARE(sdk->SdkWriteConfigWithoutLogin(CMD_NET_COMMON, 254, &unknown, sizeof unknown, 500), SDK_LOGIN_NO_DEVICE);
        QCOMPARE(sdk->SdkLastError(), SDK_LOGIN_NO_DEVICE);
        // A size of 300 instead of the full record is rejected with SDK_ERR_GENERIC.
        QCOMPARE(sdk->SdkWriteConfigWithoutLogin(CMD_NET_COMMON, 254, &later, 300, 500), SDK_ERR_GENERIC);

        QVERIFY(!sim.log().contains(kPassword));
        QVERIFY(!sim.log().mid(mark).contains("NOLOGIN_CHALLENGE"));
        // A device found, then silent: no answer within the time-out.
        QVERIFY(sim.stop());
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(sdk->SdkWriteConfigWithoutLogin(CMD_NET_COMMON, 254, &later, sizeof later, 500), SDK_TIMEOUT);
        QVERIFY(timer.elapsed() < 1200);
        QCOMPARE(sdk->SdkLastError(), SDK_TIMEOUT);
    }

    // A stand-in device on a socket of our own shows what goes over the wire: the record
    // without its password, a proof that checks out against the reference Argon2id, and no
    // trouble from garbage or other hosts' answers meanwhile.
    void writeWithoutLoginOnTheWire()
    {
        proto::Socket device = proto::udpBind(proto::Endpoint{0x7f000001, 0});
        proto::Socket elsewhere = proto::udpBind(proto::Endpoint{0x7f000002, 0});
        SdkSettings settings;
        settings.searchDestinations = {device.localEndpoint()};
        NetworkDeviceSdk sdk(settings);

        // The device's keys as the reference tool derives them (the protocol's floor cost).
        ProcessOptions input;
        input.input = kPassword;
        // The argon2 command-line tool reads the password from standard input. The arguments are
        // the salt (16 's'), the id variant, 2 passes, 19456 KiB of memory, 1 lane and a 32-byte
        // result, printed as raw hex. The same salt and cost go into the challenge reply below.
        const ProcessRun argon2 = runProcess("argon2", {QByteArray(16, 's'), "-id", "-t", "2", "-k", "19456", "-p", "1", "-l", "32", "-r"}, input);
        QVERIFY2(argon2.succeeded(), argon2.err.constData());
        const QByteArray salted = QByteArray::fromHex(argon2.out.trimmed());
        QCOMPARE(salted.size(), 32);
        auto hmac = [](const QByteArray &key, const QByteArray &message) {
            return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
        };
        // Both keys are HMAC-SHA256 of the Argon2id output under fixed labels. StoredKey is the
        // SHA-256 of ClientKey, and the proof check at the end uses both.
        const QByteArray clientKey = hmac(salted, "Client Key"), serverKey = hmac(salted, "Server Key");
        const QByteArray storedKey = QCryptographicHash::hash(clientKey, QCryptographicHash::Sha256);

        NET_COMMON_CONFIG net{};
        copyField(net.Mac, "00:12:34:56:78:9A");
        copyField(net.UserName, "admin");
        copyField(net.Password, kPassword);
        net.WriteFlag = 1;
        const QByteArray nonce(16, 'N');
        QByteArray seenWrite, replySignature;
        // The thread captures by reference; seenWrite and replySignature are only read after
        // join().
        std::thread responder([&] {
            char buf[9000];
            size_t size = 0;
            proto::Endpoint from;
            proto::Frame frame;
            // Each reply goes to `from`, the sender of the last datagram received, whichever
            // socket it is sent on.
            auto send = [&](const proto::Socket &on, uint16_t id, uint32_t s, const QByteArray &payload) {
                const QByteArray f = proto::encodeFrame(id, 0, s, payload);
                proto::sendTo(on, f.constData(), size_t(f.size()), from);
            };
            // The search first: where it hears the device is where the device must answer from.
            if (proto::receiveFrom(device, buf, sizeof buf, &size, &from, proto::Deadline(3000)) != proto::IoStatus::Ok
                || !proto::decodeDatagram(buf, size, &frame) || frame.header.messageId != proto::MSG_SEARCH)
                return;
            SDK_CONFIG_NET_COMMON_V2 answer{};
            // The search answer gives the MAC in lower case while the record being written uses
            // upper case, so the SDK must match the two without regard to case.
            memcpy(answer.Mac, "00:12:34:56:78:9a", 17);   // MACs compare in one form, whatever the case
            answer.HostIP[0] = 127, answer.HostIP[3] = 1;
            answer.TCPPort = 34567;
            send(device, proto::MSG_SEARCH_REPLY, frame.header.sequence, QByteArray(reinterpret_cast<const char *>(&answer), sizeof answer));
            if (proto::receiveFrom(device, buf, sizeof buf, &size, &from, proto::Deadline(3000)) != proto::IoStatus::Ok
                || !proto::decodeDatagram(buf, size, &frame) || frame.header.messageId != proto::MSG_NOLOGIN_CHALLENGE)
                return;
            // Every challenge reply below reuses this sequence number, except the one meant as
            // another request's reply.
            const uint32_t seq = frame.header.sequence;
            QByteArray mac(32, '\0');
            mac.replace(0, 17, "00:12:34:56:78:9a");
            QByteArray ok;
            // The valid challenge reply: a status of 0, the nonce, the MAC padded to 32 bytes, the
            // salt, and then the two cost values that match the argon2 run above.
            proto::ByteWriter(ok).i32(0).bytes(nonce).bytes(mac).bytes(QByteArray(16, 's')).u32(2).u32(19456);
            QByteArray otherMac;
            // Carries a different MAC and omits the salt and cost fields.
            proto::ByteWriter(otherMac).i32(0).bytes(QByteArray(16, 'X')).bytes(QByteArray("02:00:00:00:00:01").leftJustified(32, '\0'));
            QByteArray cheap;   // from another host: whatever it asks for is not taken
            proto::ByteWriter(cheap).i32(0).bytes(QByteArray(16, 'C')).bytes(mac).bytes(QByteArray(16, 'c')).u32(2).u32(19456);
            // Sent in this order before the valid reply: bytes that are not a frame, a reply from
            // the other host, a reply with the wrong sequence, a reply for another device, and a
            // truncated reply. The SDK has to pass over each one and still use the last.
            const QByteArray garbage("\xFF\x01garbage");
            proto::sendTo(device, garbage.constData(), size_t(garbage.size()), from);
            send(elsewhere, proto::MSG_NOLOGIN_CHALLENGE_REPLY, seq, cheap);      // another host
            send(device, proto::MSG_NOLOGIN_CHALLENGE_REPLY, seq + 1, ok);        // another request's
            send(device, proto::MSG_NOLOGIN_CHALLENGE_REPLY, seq, otherMac);      // another device
            send(device, proto::MSG_NOLOGIN_CHALLENGE_REPLY, seq, ok.left(30));   // short
            send(device, proto::MSG_NOLOGIN_CHALLENGE_REPLY, seq, ok);
            // The next datagram must be the write itself; it is kept raw so the test can check for
            // the password later.
            if (proto::receiveFrom(device, buf, sizeof buf, &size, &from, proto::Deadline(3000)) != proto::IoStatus::Ok)
                return;
            seenWrite = QByteArray(buf, int(size));
            if (!proto::decodeDatagram(buf, size, &frame))
                return;
            // The device's answer: result 1, signed over the write's message and the result.
            const QByteArray message = nonce + "nologin" + QByteArray("00:12:34:56:78:9A").leftJustified(32, '\0')
                                     + frame.payload.right(400);
            replySignature = hmac(serverKey, message + QByteArray("\x01\0\0\0", 4));
            QByteArray reply;
            proto::ByteWriter(reply).i32(1).bytes(mac).bytes(replySignature);
            send(device, proto::MSG_NOLOGIN_WRITE_REPLY, frame.header.sequence, reply);
        });
        // The search has to come first, because the write is only sent to a MAC that a search has
        // found.
        QCOMPARE(int(search(sdk, 300).size()), 1);
        const int result = sdk.SdkWriteConfigWithoutLogin(CMD_NET_COMMON, 254, &net, sizeof net, 3000);
        // Joining before any further checks makes seenWrite complete and visible to this thread.
        responder.join();
        QCOMPARE(result, 1);

        QVERIFY(!seenWrite.contains(kPassword));
        proto::Frame write;
        QVERIFY(proto::decodeDatagram(seenWrite.constData(), size_t(seenWrite.size()), &write));
        QCOMPARE(write.header.messageId, uint16_t(proto::MSG_NOLOGIN_WRITE));
        proto::ByteReader in(write.payload);
        int32_t command = 0, flag = 0, length = 0;
        char user[32];
        QByteArray proof(32, '\0');
        // The write's payload layout: command, flag, a 32-byte user name, a 32-byte proof, the
        // record length, and then the record.
        QVERIFY(in.i32(&command) && in.i32(&flag) && in.text(user, 32) && in.bytes(proof.data(), 32) && in.i32(&length));
        QCOMPARE(command, 20);
        QCOMPARE(flag, 254);
        QCOMPARE(QByteArray(user), QByteArray("admin"));
        QCOMPARE(length, 400);
        const QByteArray record = write.payload.right(400);
        // Nothing follows the length except the 400-byte record, so taking the last 400 bytes of
        // the payload gives exactly the record.
        QCOMPARE(in.remaining(), size_t(400));
        NET_COMMON_CONFIG sent;
        memcpy(&sent, record.constData(), sizeof sent);
        // The password field goes out all zero, while the user name and write flag are kept as
        // set.
        QCOMPARE(QByteArray(sent.Password, 32), QByteArray(32, '\0'));
        QCOMPARE(QByteArray(sent.UserName), QByteArray("admin"));
        QCOMPARE(sent.WriteFlag, 1);
        // ClientKey XOR HMAC-SHA256(StoredKey, nonce | "nologin" | Mac[32] | record), the keys
        // coming from the password's Argon2id under the challenge's salt and cost.
        const QByteArray mac32 = QByteArray("00:12:34:56:78:9A").leftJustified(32, '\0');
        // Here the MAC is taken in the record's upper-case form, not the lower case of the search
        // answer.
        const QByteArray signature = hmac(storedKey, nonce + "nologin" + mac32 + record);
        QByteArray expected(32, '\0');
        // The expected proof is ClientKey XORed byte by byte with the signature.
        for (int i = 0; i < 32; ++i)
            expected[i] = char(clientKey[i] ^ signature[i]);
        QCOMPARE(proof, expected);
    }

    void rebootAndFactoryReset()
    {
        DeviceSimProcess sim;
        sim.setAdminPassword(kPassword);
        // The simulated device stays silent for 1200 ms while it restarts.
        QVERIFY2(sim.start({"--count", "1", "--reboot-ms", "1200"}),
                 qPrintable(sim.errorString()));
        auto sdk = sdkFor(sim);
        // A 400 ms connect wait, so each log-in attempt during the restart fails quickly.
        sdk->SdkSetConnectPolicy(400, 1);
        int handle = loginTo(*sdk, sim, 0, "admin", kPassword);
        QVERIFY(handle > 0);

        QVERIFY(sdk->SdkReboot(handle, 0, 3000));
        QVERIFY(sim.waitForLog("restarting"));
        CONFIG_DNS dns{};
        int returned = 0;
        // The device dropped the session: the old handle fails at once.
        QElapsedTimer timer;
        timer.start();
        // The reboot dropped the session, so the stale handle must fail in under a second rather
        // than wait out its 3000 ms.
        QCOMPARE(sdk->SdkReadConfig(handle, CMD_DNS, -1, &dns, sizeof dns, &returned, 3000), SDK_ERR_GENERIC);
        QVERIFY(timer.elapsed() < 1000);
        sdk->SdkLogout(handle);
        int error = 0;
        // While the device restarts, a log-in either finds nothing at the address or gets no
        // answer.
        QCOMPARE(loginTo(*sdk, sim, 0, "admin", kPassword, &error), 0);   // silent while restarting
        QVERIFY2(error == SDK_LOGIN_NO_DEVICE || error == SDK_TIMEOUT, qPrintable(QString::number(error)));
        handle = loginWhenBack(*sdk, sim, 0, 6000);
        QVERIFY(handle > 0);
        // This timer has been running since before the stale read, so at least 800 ms have passed
        // by the time a log-in works again.
        QVERIFY(timer.elapsed() >= 800);

        // Factory reset: a changed record comes back to its default.
        CONFIG_DNS original{};
        QVERIFY(sdk->SdkReadConfig(handle, CMD_DNS, -1, &original, sizeof original, &returned, 3000) > 0);
        dns = original;
        // Flipping bits in one address byte makes the written record differ from the default.
        dns.PrimaryDNS[3] ^= 0x55;
        QCOMPARE(sdk->SdkWriteConfig(handle, CMD_DNS, -1, &dns, sizeof dns, 3000), 1);
        CONFIG_FACTORY_RESET reset{};
        // Every reset flag is set.
        memset(reset.bFlags, 1, sizeof reset.bFlags);
        QCOMPARE(sdk->SdkWriteConfig(handle, CMD_FACTORY_RESET, -1, &reset, sizeof reset, 3000), 1);
        sdk->SdkLogout(handle);
        QVERIFY(sim.waitForLog("factory reset"));
        handle = loginWhenBack(*sdk, sim, 0, 6000);
        QVERIFY(handle > 0);
        CONFIG_DNS after{};
        QVERIFY(sdk->SdkReadConfig(handle, CMD_DNS, -1, &after, sizeof after, &returned, 3000) > 0);
        // Only the first 8 bytes of the DNS record are compared with the value read before the
        // change.
        QCOMPARE(QByteArray(reinterpret_cast<char *>(&after), 8), QByteArray(reinterpret_cast<char *>(&original), 8));

        // A handle that was never issued fails with SDK_ERR_GENERIC, even for a reboot.
        QVERIFY(!sdk->SdkReboot(handle + 1000, 0, 1000));
        QCOMPARE(sdk->SdkLastError(), SDK_ERR_GENERIC);
        QVERIFY(sim.stop());
    }

    void slowDeviceKeepsCallsApart()
    {
        DeviceSimProcess sim;
        sim.setAdminPassword(kPassword);
        // Every answer from this device is held back by 1500 ms.
        QVERIFY2(sim.start({"--count", "1", "--set", "0:{\"faults\":{\"slowMs\":1500}}"}),
                 qPrintable(sim.errorString()));
        auto sdk = sdkFor(sim);
        int error = 0;
        QElapsedTimer timer;

        // A slow device: a call that waits less times out in time; the late answer does not
        // confuse the next call, which gets its own.
        const int handle = loginTo(*sdk, sim, 0, "admin", kPassword, &error);
        QVERIFY2(handle > 0, qPrintable(QString::number(error)));
        CONFIG_DNS dns{};
        int returned = 0;
        timer.restart();
        // A 200 ms wait ends with SDK_TIMEOUT long before the slow answer comes.
        QCOMPARE(sdk->SdkReadConfig(handle, CMD_DNS, -1, &dns, sizeof dns, &returned, 200), SDK_TIMEOUT);
        QVERIFY(timer.elapsed() < 1000);   // well before the device's answer
        QCOMPARE(sdk->SdkLastError(), SDK_TIMEOUT);
        CONFIG_MOBILE_PORT port{};
        // The late DNS answer arrives while this call is waiting. Getting back exactly a
        // mobile-port record shows that the call took its own reply and not the stray one.
        QVERIFY(sdk->SdkReadConfig(handle, CMD_MOBILE_PORT, -1, &port, sizeof port, &returned, 3000) > 0);
        QCOMPARE(returned, int(sizeof port));
        QVERIFY(sim.stop());
    }
};

// A test main that needs no GUI. The .moc include below is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestNetworkSdk)
#include "tst_networksdk.moc"
