// devicesim's parts without the process: fleet options and files, and the checks a device
// makes on an upgrade file (fixtures from mkfs.cramfs, mkimage and zip).
#include "FleetConfig.h"
#include "SimulatorOptions.h"
#include "UpgradeCheck.h"
#include "UpgradeFixtures.h"
#include "devices/records/ConfigRecords.h"

#include <QtTest>

namespace {

// The range is 0x10000 = 65536 bytes. logoPartition gives it to HI3511-IPC and HI3511-BB1.0 when
// the target names no start. It is also why the 70000-byte logo rows in upgradeChecks_data fail
// against it but pass against the 0x40000-byte partition taken from the upgrade information.
constexpr uint32_t kSmallLogoStart = 0x34770000;   // the 64 KiB partition of HI3511 boards
constexpr uint32_t kSmallLogoEnd = 0x34780000;

// Converts the Qt list to the std::string vector that parseArguments takes, then runs checkFleet
// only if parsing succeeded, because && stops at the first failure. Whichever step fails fills
// error, which the callers print through QVERIFY2 or search for an expected phrase.
bool parse(const QStringList &args, FleetConfig *config, std::string *error)
{
    std::vector<std::string> list;
    for (const QString &a : args)
        list.push_back(a.toStdString());
    // parseArguments needs somewhere to report a help request; no test here passes one, so the
    // flag is dropped.
    bool help = false;
    return parseArguments(list, config, &help, error) && checkFleet(*config, error);
}

// Takes the array by value, so the caller's fixture stays intact and can be damaged differently in
// other rows. XOR with 0x40 always changes the byte (for example 'A', 0x41, becomes 0x01), which
// breaks whatever checksum covers it. The index must name an existing byte.
QByteArray flipped(QByteArray bytes, int at)
{
    bytes[at] = char(bytes[at] ^ 0x40);
    return bytes;
}

}   // namespace

// QtTest runs these private slots as tests, and each slot ending in _data supplies the rows for
// the slot of the same name without the suffix.
class TestSimParts : public QObject {
    Q_OBJECT

private slots:
    void generatedFleetVariesIdentities();
    void fleetFileAndOverrides();
    void demoFleetIsValid();
    void settingsRecordsFromFriendlyKeys();
    void badFleetsAreRefused_data();
    void badFleetsAreRefused();
    void logoPartitions_data();
    void logoPartitions();
    void upgradeChecks_data();
    void upgradeChecks();
    void programIdentity_data();
    void programIdentity();
};

// Fifteen generated devices must get consecutive addresses, distinct MACs, a mix of hardware
// names, wifi and empty fields, and every listed settings record at its expected size. The test
// also checks where the admin password comes from.
void TestSimParts::generatedFleetVariesIdentities()
{
    FleetConfig config;
    std::string error;
    QTemporaryDir dir;
    QFile passwordFile(dir.filePath("password"));
    QVERIFY(passwordFile.open(QIODevice::WriteOnly));
    // The CRLF and the second line check that only the first line, without its carriage return,
    // becomes the password.
    passwordFile.write("pw\r\nnot part of it\n");
    passwordFile.close();
    QVERIFY2(parse({"--count", "15", "--base", "10.1.2.250", "--password-file", passwordFile.fileName()},
                   &config, &error),
             error.c_str());
    QCOMPARE(config.devices.size(), size_t(15));
    QCOMPARE(ipv4Text(config.devices[0].address), std::string("10.1.2.250"));
    QCOMPARE(ipv4Text(config.devices[14].address), std::string("10.1.3.8"));   // carries over
    std::set<std::string> macs, hardware;
    int emptySerials = 0, emptyVersions = 0, wifi = 0;
    for (const DeviceSpec &d : config.devices) {
        macs.insert(d.mac);
        hardware.insert(d.hardware);
        emptySerials += d.serialNo.empty();
        emptyVersions += d.version.empty();
        wifi += d.hasWifi;
        QCOMPARE(d.users.front().name, std::string("admin"));
        QCOMPARE(d.users.front().password, std::string("pw"));
        // at() throws if a device lacks one of these records, so a missing record fails the test
        // as well as a wrongly sized one.
        for (int command : {15, 37, 38, 43, 60, 66, 67})
            QCOMPARE(d.records.at(command).size(), configRecordSize(command));
    }
    // The environment gives the password when no file does; a file wins over it.
    qputenv(kPasswordVariable, "from environment");
    FleetConfig fromEnvironment, fromFile;
    QVERIFY2(parse({"--count", "1"}, &fromEnvironment, &error), error.c_str());
    QVERIFY2(parse({"--count", "1", "--password-file", passwordFile.fileName()}, &fromFile, &error),
             error.c_str());
    qunsetenv(kPasswordVariable);
    QCOMPARE(fromEnvironment.devices[0].users.front().password, std::string("from environment"));
    QCOMPARE(fromFile.devices[0].users.front().password, std::string("pw"));

    // A set of 15 means no two generated MACs are equal.
    QCOMPARE(macs.size(), size_t(15));
    QVERIFY(hardware.size() > 1);
    // These exact counts pin the generator's pattern across 15 devices, so any change to how it
    // spreads empty serials or versions must update them.
    QCOMPARE(emptySerials, 5);
    QCOMPARE(emptyVersions, 3);
    QVERIFY(wifi > 0 && wifi < 15);
}

// The fleet file asks for two generated devices and lists two more, so four result: the generated
// ones come first at indices 0 and 1, the listed ones at 2 and 3. File defaults, command-line
// options that reach every device, and a --set aimed at one index are all layered on top.
void TestSimParts::fleetFileAndOverrides()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("fleet.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({
      "search": "127.0.0.1:0", "count": 2, "base": "127.0.0.20",
      "defaults": { "rebootMs": 100 },
      "devices": [ { "address": "127.0.0.50", "serialNo": "0123456789abcdef0123456789ABCDEF",
                     "buildTime": "2012-06-22 08:09:10",
                     "users": [ { "name": "admin", "password": "x" },
                                { "name": "old", "password": "y", "locked": true } ],
                     "dns": [ "1.2.3.4", "5.6.7.8" ],
                     "faults": { "slowMs": 10, "failCommands": [ 67 ] } },
                   { "hardware": "HI3511-AB1.0" } ]
    })");
    file.close();
    FleetConfig config;
    std::string error;
    QVERIFY2(parse({"--fleet", path, "--burn-ms", "7", "--set", "1:{\"restartToApply\":true}"},
                   &config, &error),
             error.c_str());
    QCOMPARE(config.searchPort, uint16_t(0));
    QCOMPARE(config.devices.size(), size_t(4));
    const DeviceSpec &d = config.devices[2];
    QCOMPARE(ipv4Text(d.address), std::string("127.0.0.50"));
    QCOMPARE(ipv4Text(config.devices[3].address), std::string("127.0.0.51"));   // follows on
    QCOMPARE(config.devices[3].hardware, std::string("HI3511-AB1.0"));
    // The 32-character serial mixes cases and must be kept at its full length.
    QCOMPARE(d.serialNo.size(), size_t(32));
    // The fields follow the layout seen in programIdentity: year, month, day, a zero, hour,
    // minute, second, a zero. So [6] is the seconds, 10 from "08:09:10".
    QCOMPARE(d.buildTime[0], 2012);
    QCOMPARE(d.buildTime[6], 10);
    QVERIFY(d.users[1].locked);
    QCOMPARE(d.faults.slowMs, 10);
    QVERIFY(d.faults.failCommands.count(67));
    const QByteArray dns = d.records.at(CMD_DNS);
    QCOMPARE(dns.toHex(), QByteArray("0102030405060708"));
    for (const DeviceSpec &each : config.devices) {
        QCOMPARE(each.rebootMs, 100);
        QCOMPARE(each.burnMs, 7);
    }
    // The --set for index 1 must reach that device only, leaving device 0 at its default.
    QVERIFY(config.devices[1].restartToApply);
    QVERIFY(!config.devices[0].restartToApply);
}

// wifi, dhcp, ddns and accessPoints fill the records of the advanced settings; failReads,
// failWrites, scanError and restartWrites choose answers by command.
void TestSimParts::settingsRecordsFromFriendlyKeys()
{
    // In a file (INDEX:@FILE): inline, the WiFi key and the DDNS password would be refused.
    QTemporaryDir dir;
    // The object is given through --set 0:@FILE because the WiFi key and DDNS password in it would
    // be refused inline.
    QFile file(dir.filePath("device.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({
        "wifi": {"enable": true, "ssid": "Yard", "encryption": "WEP", "auth": "SHARE", "keyType": 0,
                 "key": "0a1b", "address": "10.1.0.5", "mask": "255.255.0.0", "gateway": "10.1.0.1"},
        "dhcp": false,
        "ddns": {"types": ["CN99", "Elive"],
                 "entries": [{"type": "Elive", "online": true, "server": "e.example", "port": 15000},
                             {"type": "CN99", "enable": true, "domain": "d.example", "user": "u",
                              "password": "p"}]},
        "accessPoints": [{"ssid": "A", "signal": 7, "encryption": "NONE", "auth": "OPEN"}],
        "restartWrites": [43, 38],
        "faults": {"failReads": [66], "failWrites": [60], "scanError": -11300}})");
    file.close();
    FleetConfig config;
    std::string error;
    QVERIFY2(parse({"--count", "1", "--set", "0:@" + file.fileName()}, &config, &error), error.c_str());
    const DeviceSpec &d = config.devices[0];
    // The records are raw bytes, so each one is copied into its struct to read the fields; this
    // relies on the record holding at least sizeof of that struct.
    CONFIG_WIFI wifi{};
    memcpy(&wifi, d.records.at(CMD_WIFI).constData(), sizeof wifi);
    QCOMPARE(QByteArray(wifi.szSSID), QByteArray("Yard"));
    QCOMPARE(QByteArray(wifi.szEncrypType), QByteArray("WEP"));
    QCOMPARE(QByteArray(wifi.szKey), QByteArray("0a1b"));
    QCOMPARE(wifi.nKeyType, 0);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(wifi.Submask), 4).toHex(), QByteArray("ffff0000"));
    QCOMPARE(QByteArray(wifi.szAuth), QByteArray("SHARE"));
    // The JSON names no network type, so friendly keys are merged into the default record instead
    // of replacing it.
    QCOMPARE(QByteArray(wifi.szNetType), QByteArray("Infra"));   // kept from the default
    CONFIG_DHCP dhcp{};
    memcpy(&dhcp, d.records.at(CMD_DHCP).constData(), sizeof dhcp);
    // "dhcp": false shows up as a cleared enable flag on the wireless interface's entry.
    QCOMPARE(dhcp.Interfaces[DHCP_WIRELESS_INDEX].bEnable, uint8_t(0));
    CONFIG_DDNS_TYPES types{};
    memcpy(&types, d.records.at(CMD_DDNS_TYPES).constData(), sizeof types);
    QCOMPARE(types.nCount, 2);
    QCOMPARE(QByteArray(types.szTypeName[1]), QByteArray("Elive"));
    CONFIG_DDNS ddns{};
    memcpy(&ddns, d.records.at(CMD_DDNS).constData(), sizeof ddns);
    // Entries keep the order of the JSON list, so Elive, listed first there, is entry 0 even
    // though the types list names CN99 first.
    QCOMPARE(QByteArray(ddns.Entries[0].szTypeName), QByteArray("Elive"));
    QCOMPARE(ddns.Entries[0].bOnline, uint8_t(1));
    QCOMPARE(ddns.Entries[0].nServerPort, 15000);
    QCOMPARE(QByteArray(ddns.Entries[1].szPassword), QByteArray("p"));
    // Only two entries were given, so the third keeps an empty type name.
    QCOMPARE(QByteArray(ddns.Entries[2].szTypeName), QByteArray());   // the rest unused
    CONFIG_WIFI_SCAN scan{};
    memcpy(&scan, d.records.at(CMD_WIFI_SCAN).constData(), sizeof scan);
    QCOMPARE(scan.nCount, 1);
    QCOMPARE(scan.AccessPoints[0].nSignal, 7);
    // [43, 38] becomes a set, so the order in the file does not matter.
    QVERIFY(d.restartWrites == (std::set<int>{38, 43}));
    QVERIFY(d.faults.failReads == std::set<int>{66});
    QVERIFY(d.faults.failWrites == std::set<int>{60});
    QCOMPARE(d.faults.scanError, -11300);
}

// Loads the shipped demo fleet, located from QUILLMARK_SOURCE_DIR or else "..", relative to the
// working directory. It pins the demo fleet's size, its loopback addresses and its ONVIF makeup,
// so editing demo.json means editing these numbers.
void TestSimParts::demoFleetIsValid()
{
    const QString path = qEnvironmentVariable("QUILLMARK_SOURCE_DIR", QStringLiteral(".."))
                       + QStringLiteral("/peers/devicesim/fleets/demo.json");
    FleetConfig config;
    std::string error;
    QVERIFY2(parse({"--fleet", path}, &config, &error), error.c_str());
    QCOMPARE(config.devices.size(), size_t(29));
    int onvifOnly = 0;
    for (const DeviceSpec &d : config.devices) {
        // The address keeps the first octet in the top byte, so shifting right by 24 yields 127
        // for any 127.x.y.z address.
        QCOMPARE(d.address >> 24, 127u);   // loopback only
        QVERIFY(d.onvif.enabled);          // every demo device also speaks ONVIF
        onvifOnly += d.onvif.only;
    }
    QCOMPARE(onvifOnly, 4);
    // 3702 is the WS-Discovery port that ONVIF clients probe.
    QCOMPARE(config.discoveryPort, uint16_t(3702));
}

// Each row gives arguments, optional fleet-file JSON and a phrase. badFleetsAreRefused only
// requires the phrase to occur in the error, so the wording around it may change.
void TestSimParts::badFleetsAreRefused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("json");   // written to a file given with --fleet when set
    QTest::addColumn<QString>("error");
    // With no arguments and no file, parsing succeeds and checkFleet is left to refuse the empty
    // fleet.
    QTest::newRow("no devices") << QStringList{} << QByteArray() << "no devices";
    QTest::newRow("unknown option") << QStringList{"--cout", "3"} << QByteArray() << "Unknown option 'cout'";
    QTest::newRow("count not a number") << QStringList{"--count", "3x"} << QByteArray()
                                        << "--count: '3x' is not a whole number";
    QTest::newRow("missing value") << QStringList{"--count"} << QByteArray() << "Missing value after '--count'";
    QTest::newRow("argument after --") << QStringList{"--count", "2", "--", "--log"} << QByteArray()
                                       << "unexpected argument '--log'";
    // A password given as an argument would show in the process list, so the option is refused
    // outright.
    QTest::newRow("password among the arguments") << QStringList{"--count", "2", "--password", "pw"}
                                                  << QByteArray() << "visible to every user";
    // A secret inside --set shows in ps as well: only a file or standard input may carry one.
    QTest::newRow("set with a user's password") << QStringList{"--count", "2", "--set", R"(1:{"users":[{"name":"admin","password":"pw"}]})"}
                                                << QByteArray() << "--set 1: a password or key among the arguments is visible to every user";
    QTest::newRow("set with a DDNS password") << QStringList{"--count", "1", "--set", R"(0:{"ddns":{"entries":[{"type":"CN99","password":"p"}]}})"}
                                              << QByteArray() << "give the object in a file (--set 0:@FILE)";
    QTest::newRow("set with a WiFi key") << QStringList{"--count", "1", "--set", R"(*:{"wifi":{"key":"k"}})"}
                                         << QByteArray() << "visible to every user";
    QTest::newRow("set file missing") << QStringList{"--count", "1", "--set", "0:@/nonexistent/set.json"}
                                      << QByteArray() << "--set 0: /nonexistent/set.json cannot be read";
    QTest::newRow("password file missing") << QStringList{"--count", "2", "--password-file", "/nonexistent/pw"}
                                           << QByteArray() << "--password-file: /nonexistent/pw cannot be read";
    // Numbers and addresses in their plain decimal form only.
    const struct {
        const char *option;
        const char *value;
    } strict[] = {
        {"--tcp-port", "-5"},
        {"--tcp-port", " 16"},
        {"--tcp-port", "0x10"},
        {"--tcp-port", "+16"},
        {"--tcp-port", "65536"},
        {"--tcp-port", "016"},
        {"--reboot-ms", "1e3"},
        {"--search", " 0x10"},
        {"--search", "1.2.3"},
        {"--search", "999.1.1.1"},
        {"--search", "127.0.0.1:-5"},
        {"--search", "127.0.0.1:70000"},
        {"--search", "127.0.0.1: 9"},
        {"--search", "127.0.0.01"},
        {"--base", "1.2.3.4.5"},
        {"--base", "127.0.0.1 "},
        {"--base", "1..2.3"},
        {"--set", "+1:{}"},
    };
    // Row names come out as, for example, "--tcp-port '-5'". The expected prefix is "--tcp-port: "
    // for most options and "--set " for --set, whose messages are written as "--set N: ...".
    for (const auto &c : strict)
        QTest::addRow("%s '%s'", c.option, c.value)
            << QStringList{"--count", "2", c.option, c.value} << QByteArray()
            << (QString::fromLatin1(c.option) + (c.option == QLatin1String("--set") ? " " : ": "));
    // --count 2 yields indices 0 and 1, so 2 names no device.
    QTest::newRow("set unknown device") << QStringList{"--count", "2", "--set", "2:{}"}
                                        << QByteArray() << "no such device";
    QTest::newRow("set not JSON") << QStringList{"--count", "2", "--set", "0:{busy}"} << QByteArray()
                                  << "not a JSON object";
    QTest::newRow("fault misspelt") << QStringList{"--count", "1", "--set", "0:{\"faults\":{\"bussy\":true}}"}
                                    << QByteArray() << "bussy: unknown key";
    // The JSON is cut off after its first member, so it cannot be parsed at all.
    QTest::newRow("not JSON") << QStringList{} << QByteArray("{\"count\": 2,") << "not JSON";
    QTest::newRow("not an object") << QStringList{} << QByteArray("[1, 2]") << "JSON object";
    QTest::newRow("bad address") << QStringList{} << QByteArray(R"({"devices":[{"address":"10.0.0.256"}]})")
                                 << "address";
    QTest::newRow("record of wrong size") << QStringList{}
                                          << QByteArray(R"({"devices":[{"address":"10.0.0.1","records":{"43":"0102"}}]})")
                                          << "43: must be 8 bytes";
    QTest::newRow("no users") << QStringList{} << QByteArray(R"({"devices":[{"users":[]}]})") << "users";
    QTest::newRow("same address twice")
        << QStringList{} << QByteArray(R"({"devices":[{"address":"10.0.0.1"},{"address":"10.0.0.1"}]})")
        << "share the address";
    QTest::newRow("bad build time") << QStringList{} << QByteArray(R"({"devices":[{"buildTime":"2015-13-01"}]})")
                                    << "buildTime";
    // The text is 35 characters; the limit leaves room for 31.
    QTest::newRow("text too long") << QStringList{} << QByteArray(R"({"devices":[{"mac":"00:11:22:33:44:55:66:77:88:99:aa:bb"}]})")
                                   << "mac: longer than 31";
    QTest::newRow("wifi key unknown") << QStringList{} << QByteArray(R"({"devices":[{"wifi":{"pass":"x"}}]})")
                                      << "wifi: pass: unknown key";
    QTest::newRow("wifi mask not an address") << QStringList{} << QByteArray(R"({"devices":[{"wifi":{"mask":"255.255.255"}}]})")
                                              << "wifi: mask: not an IPv4 address";
    QTest::newRow("wifi key type 2") << QStringList{} << QByteArray(R"({"devices":[{"wifi":{"keyType":2}}]})")
                                     << "wifi: keyType";
    QTest::newRow("six DDNS types") << QStringList{} << QByteArray(R"({"devices":[{"ddns":{"types":["a","b","c","d","e","f"]}}]})")
                                    << "ddns: types: must be a list of at most 5 names";
    QTest::newRow("ONVIF key unknown") << QStringList{} << QByteArray(R"({"devices":[{"onvif":{"https":443}}]})")
                                       << "onvif: https: unknown key";
    QTest::newRow("ONVIF https port too large") << QStringList{} << QByteArray(R"({"devices":[{"onvif":{"httpsPort":70000}}]})")
                                                << "onvif: httpsPort";
    QTest::newRow("five NTP servers") << QStringList{} << QByteArray(R"({"devices":[{"ntp":["a","b","c","d","e"]}]})")
                                      << "ntp: must be a list of at most four servers";
    QTest::newRow("discovery without a port") << QStringList{} << QByteArray(R"({"discovery":"0.0.0.0:x","count":1})")
                                              << "discovery";
    QTest::newRow("--discovery without a port") << QStringList{"--count", "1", "--discovery", "0.0.0.0"} << QByteArray()
                                                << "--discovery: '0.0.0.0' is not ADDRESS:PORT";
    QTest::newRow("DDNS entry key unknown") << QStringList{} << QByteArray(R"({"devices":[{"ddns":{"entries":[{"typ":"x"}]}}]})")
                                            << "ddns: entries: [0]: typ: unknown key";
    // Thirty-two "{}," plus a closing "{}" make 33 objects, one more than the limit.
    QTest::newRow("33 access points") << QStringList{}
                                      << (QByteArray(R"({"devices":[{"accessPoints":[)")
                                          + QByteArray("{},").repeated(32) + QByteArray("{}]}]}"))
                                      << "accessPoints: must be a list of at most 32 objects";
    QTest::newRow("dhcp not a flag") << QStringList{} << QByteArray(R"({"devices":[{"dhcp":1}]})")
                                     << "dhcp: must be true or false";
    QTest::newRow("failReads not numbers") << QStringList{} << QByteArray(R"({"devices":[{"faults":{"failReads":["66"]}}]})")
                                           << "failReads: must be a list of command numbers";
    QTest::newRow("restartWrites not a list") << QStringList{} << QByteArray(R"({"devices":[{"restartWrites":43}]})")
                                              << "restartWrites: must be a list of command numbers";
    QTest::newRow("scanError positive") << QStringList{} << QByteArray(R"({"devices":[{"faults":{"scanError":5}}]})")
                                        << "scanError";
    QTest::newRow("search port out of range") << QStringList{} << QByteArray(R"({"search":"127.0.0.1:70000","count":1})")
                                              << "search";
}

// A row with JSON gets it written to a fleet file, appended as --fleet; then parsing must fail
// with the row's phrase somewhere in the message.
void TestSimParts::badFleetsAreRefused()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    QTemporaryDir dir;
    if (!json.isEmpty()) {
        // The QFile lives only inside this block, so its destructor closes and flushes the file
        // before parse reads it.
        QFile file(dir.filePath("fleet.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(json);
        args << "--fleet" << file.fileName();
    }
    FleetConfig config;
    std::string message;
    QVERIFY(!parse(args, &config, &message));
    // On failure the actual message is printed, which shows how far it drifted from the expected
    // phrase.
    QVERIFY2(QString::fromStdString(message).contains(error), message.c_str());
}

// Rows give the hardware name and any start and end from the target, then the partition
// logoPartition must choose. The other hardware rows get 0x349E0000–0x34A00000, which is 0x20000
// bytes.
void TestSimParts::logoPartitions_data()
{
    QTest::addColumn<QString>("hardware");
    QTest::addColumn<quint32>("givenStart");
    QTest::addColumn<quint32>("givenEnd");
    QTest::addColumn<quint32>("start");
    QTest::addColumn<quint32>("end");
    QTest::newRow("HI3511-IPC") << "HI3511-IPC" << 0u << 0u << kSmallLogoStart << kSmallLogoEnd;
    QTest::newRow("HI3511-BB1.0") << "HI3511-BB1.0" << 0u << 0u << kSmallLogoStart << kSmallLogoEnd;
    QTest::newRow("HI3511-EB2.0") << "HI3511-EB2.0" << 0u << 0u << 0x349E0000u << 0x34A00000u;
    // An empty hardware name falls to the larger partition, not the HI3511-IPC one.
    QTest::newRow("empty name") << "" << 0u << 0u << 0x349E0000u << 0x34A00000u;
    QTest::newRow("both given") << "HI3511-IPC" << 0x34B00000u << 0x34B40000u << 0x34B00000u << 0x34B40000u;
    // An end without a start is ignored, and the hardware default is used instead of mixing the
    // two.
    QTest::newRow("only the end given") << "HI3511-IPC" << 0u << 0x34B40000u << kSmallLogoStart << kSmallLogoEnd;
}

// logoPartition reports through the two pointers; both start at zero so a path that writes nothing
// shows up as a mismatch.
void TestSimParts::logoPartitions()
{
    QFETCH(QString, hardware);
    QFETCH(quint32, givenStart);
    QFETCH(quint32, givenEnd);
    QFETCH(quint32, start);
    QFETCH(quint32, end);
    UpgradeTarget target;
    target.hardware = hardware.toStdString();
    target.logoStart = givenStart;
    target.logoEnd = givenEnd;
    uint32_t s = 0, e = 0;
    logoPartition(target, &s, &e);
    QCOMPARE(s, start);
    QCOMPARE(e, end);
}

// Every row runs against the same device, differing only in its logo partition and size limit.
// Each builds a program file by zipping an InstallDesc with an mkimage-style boot image around a
// cramfs file system, or damages one layer of it. The row then expects the code that layer's check
// should return.
void TestSimParts::upgradeChecks_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<quint32>("logoStart");   // the device's upgrade information
    QTest::addColumn<quint32>("logoEnd");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<int>("code");
    using namespace fixtures;
    // 32 MiB is far above any fixture here, so the size limit decides only the row that lowers it.
    const qint64 big = 32 * 1024 * 1024;
    const QByteArray good = logoProgram("HI3511-IPC", "SkipCheck", kSmallLogoStart, kSmallLogoEnd);
    // If the fixture tools cannot build the file, the data function stops here, before rows that
    // would fail for that reason.
    QVERIFY(!good.isEmpty());
    const QByteArray fs = cramfs(noise(3000));
    // The image is built once; rows that damage it go through flipped or chopped, which return
    // copies.
    const QByteArray image = bootImage(fs, kSmallLogoStart, kSmallLogoEnd);
    // Pairs any InstallDesc text with any image under the file name that installDesc's default
    // refers to, so each row can break just one of the two.
    auto program = [](const QByteArray &desc, const QByteArray &img) {
        return zip({{"InstallDesc", desc}, {"logo-x.cramfs.img", img}});
    };
    // The device: hardware HI3511-IPC, vendor General, compatible version 1.
    QTest::newRow("logo program that fits") << good << 0u << 0u << big << 0;
    QTest::newRow("SkipCheck passes any hardware")
        << logoProgram("HI9999", "SkipCheck", kSmallLogoStart, kSmallLogoEnd) << 0u << 0u << big << 0;
    QTest::newRow("hardware and vendor match")
        << logoProgram("HI3511-IPC", "General", kSmallLogoStart, kSmallLogoEnd) << 0u << 0u << big << 0;
    QTest::newRow("other hardware")
        << logoProgram("HI3520D-NVR", "General", kSmallLogoStart, kSmallLogoEnd) << 0u << 0u << big
        << int(UPGRADE_BAD_HARDWARE);
    // Empty names are treated as a mismatch, not as a reason to skip the check.
    QTest::newRow("names empty (information unread)")
        << logoProgram("", "", kSmallLogoStart, kSmallLogoEnd) << 0u << 0u << big
        << int(UPGRADE_BAD_HARDWARE);
    QTest::newRow("other vendor")
        << logoProgram("HI3511-IPC", "Acme", kSmallLogoStart, kSmallLogoEnd) << 0u << 0u << big
        << int(UPGRADE_BAD_VENDOR);
    // The third argument asks for compatible version 5, above the device's 1.
    QTest::newRow("compatible version too new")
        << program(installDesc("HI3511-IPC", "SkipCheck", 5), image) << 0u << 0u << big
        << int(UPGRADE_BAD_COMPATIBLE);
    QTest::newRow("not a zip") << noise(5000) << 0u << 0u << big << int(UPGRADE_BAD_PACKET);
    QTest::newRow("empty file") << QByteArray() << 0u << 0u << big << int(UPGRADE_BAD_PACKET);
    QTest::newRow("no InstallDesc") << zip({{"logo-x.cramfs.img", image}}) << 0u << 0u << big
                                    << int(UPGRADE_BAD_PACKET);
    QTest::newRow("InstallDesc garbage JSON")
        << program("{\"UpgradeCommand\" : [ {\"Command\" : \"Bu", image) << 0u << 0u << big
        << int(UPGRADE_BAD_PACKET);
    // The description names logo-y.img, but the zip holds only logo-x.cramfs.img.
    QTest::newRow("InstallDesc names a missing file")
        << program(installDesc("HI3511-IPC", "SkipCheck", -1, "logo-y.img"), image) << 0u << 0u
        << big << int(UPGRADE_BAD_PACKET);
    // Flipping a byte in the middle of the zip damages the compressed entry, not the zip's
    // directory at the end.
    QTest::newRow("zip entry damaged") << flipped(good, good.size() / 2) << 0u << 0u << big
                                       << int(UPGRADE_BAD_PACKET);
    // mkimage's legacy header is 64 bytes, so byte 40 lies inside it and byte 264 lies in the
    // data, and each damages the part its row names.
    QTest::newRow("image header CRC wrong")
        << program(installDesc("HI3511-IPC", "SkipCheck"), flipped(image, 40)) << 0u << 0u << big
        << int(UPGRADE_BAD_PACKET);
    QTest::newRow("image data CRC wrong")
        << program(installDesc("HI3511-IPC", "SkipCheck"), flipped(image, 64 + 200)) << 0u << 0u
        << big << int(UPGRADE_BAD_PACKET);
    // Dropping the last byte leaves the data one byte short of the length the header records.
    QTest::newRow("image shorter than its header says")
        << program(installDesc("HI3511-IPC", "SkipCheck"), image.chopped(1)) << 0u << 0u << big
        << int(UPGRADE_BAD_PACKET);
    // The cramfs is damaged before bootImage wraps it, so both header checksums are correct and
    // only the file system's own CRC can catch it.
    QTest::newRow("file system CRC wrong")
        << program(installDesc("HI3511-IPC", "SkipCheck"),
                   bootImage(flipped(fs, fs.size() - 10), kSmallLogoStart, kSmallLogoEnd))
        << 0u << 0u << big << int(UPGRADE_BAD_PACKET);
    // The header is valid but wraps random bytes, so no cramfs is found behind it.
    QTest::newRow("no file system behind the header")
        << program(installDesc("HI3511-IPC", "SkipCheck"),
                   bootImage(noise(4096), kSmallLogoStart, kSmallLogoEnd))
        << 0u << 0u << big << int(UPGRADE_BAD_PACKET);
    // The extra 70000 argument is what makes this image larger than the 65536 bytes between the
    // small logo addresses.
    QTest::newRow("image larger than the partition")
        << logoProgram("HI3511-IPC", "SkipCheck", kSmallLogoStart, kSmallLogoEnd, 70000) << 0u
        << 0u << big << int(UPGRADE_NO_MEMORY);
    // The image is addressed for the 0x349E0000 partition while the device's hardware maps to the
    // small one, so the partition check fails even though it would fit.
    QTest::newRow("addresses of another partition")
        << logoProgram("HI3511-IPC", "SkipCheck", 0x349E0000, 0x34A00000) << 0u << 0u << big
        << int(UPGRADE_PART_FAILED);
    // The target supplies 0x34B00000–0x34B40000, 0x40000 bytes, so the same 70000-byte image that
    // fails above fits, and its addresses match.
    QTest::newRow("partition from the upgrade information")
        << logoProgram("HI3511-IPC", "SkipCheck", 0x34B00000, 0x34B40000, 70000) << 0x34B00000u
        << 0x34B40000u << big << 0;
    // The same good file fails once the device can hold only 1000 bytes.
    QTest::newRow("file larger than the device holds") << good << 0u << 0u << qint64(1000)
                                                       << int(UPGRADE_NO_MEMORY);
}

// Code 0 means the file was accepted; on a mismatch the verdict's reason is printed.
void TestSimParts::upgradeChecks()
{
    QFETCH(QByteArray, file);
    QFETCH(quint32, logoStart);
    QFETCH(quint32, logoEnd);
    QFETCH(qint64, maxBytes);
    QFETCH(int, code);
    UpgradeTarget target;
    target.hardware = "HI3511-IPC";
    target.vendor = "General";
    target.logoStart = logoStart;
    target.logoEnd = logoEnd;
    target.compatibleVersion = 1;
    target.maxBytes = maxBytes;
    const UpgradeVerdict v = checkUpgradeFile(file, target);
    QVERIFY2(v.code == code, v.reason.c_str());
}

// What a device runs after burning a program: the Version and BuildTime its InstallDesc names.
void TestSimParts::programIdentity_data()
{
    // Holds members to append to InstallDesc, written with a leading comma so they follow the
    // required ones.
    QTest::addColumn<QByteArray>("members");   // of InstallDesc, besides the required ones
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("version");        // "-": none named
    QTest::addColumn<QList<int>>("buildTime");   // empty: none named
    // An absent Version or BuildTime leaves that part of the identity empty, not defaulted.
    QTest::newRow("neither") << QByteArray() << 0 << "-" << QList<int>{};
    // A date alone leaves the hour, minute and second at zero.
    QTest::newRow("version and date") << QByteArray(R"(,"Version":"V4.02.R12","BuildTime":"2024-05-01")") << 0
                                      << "V4.02.R12" << QList<int>{2024, 5, 1, 0, 0, 0, 0, 0};
    QTest::newRow("date and time") << QByteArray(R"(,"BuildTime":"2024-05-01 10:20:30")") << 0 << "-"
                                   << QList<int>{2024, 5, 1, 0, 10, 20, 30, 0};
    // An empty Version is still a named version, distinct from an absent one, which the rows mark
    // with "-".
    QTest::newRow("empty version") << QByteArray(R"(,"Version":"")") << 0 << "" << QList<int>{};
    QTest::newRow("version not a text") << QByteArray(R"(,"Version":5)") << int(UPGRADE_BAD_PACKET) << "-"
                                        << QList<int>{};
    // Sixty-four bytes is already too long, so names must stay below that.
    QTest::newRow("version of 64 bytes") << QByteArray(",\"Version\":\"" + QByteArray(64, 'v') + "\"")
                                         << int(UPGRADE_BAD_PACKET) << "-" << QList<int>{};
    // Month 13 makes the whole file a bad packet, not just a missing build time.
    QTest::newRow("no such date") << QByteArray(R"(,"BuildTime":"2024-13-01")") << int(UPGRADE_BAD_PACKET)
                                  << "-" << QList<int>{};
}

// Builds a one-file program whose InstallDesc has an empty Hardware, the SkipCheck vendor and a
// Burn command for romfs.bin. Checks it against a default UpgradeTarget, then compares the verdict
// code and the identity it reports.
void TestSimParts::programIdentity()
{
    QFETCH(QByteArray, members);
    QFETCH(int, code);
    QFETCH(QString, version);
    QFETCH(QList<int>, buildTime);
    const QByteArray desc = R"({"Hardware":"","Vendor":"SkipCheck","UpgradeCommand":[{"Command":"Burn",)"
                            R"("FileName":"romfs.bin"}])"
                          + members + "}";
    // romfs.bin is 2000 random bytes; the rows expecting code 0 show these are accepted for a Burn
    // of that name.
    const QByteArray file = fixtures::zip({{"InstallDesc", desc}, {"romfs.bin", fixtures::noise(2000)}});
    QVERIFY(!file.isEmpty());
    const UpgradeVerdict v = checkUpgradeFile(file, UpgradeTarget());
    QVERIFY2(v.code == code, v.reason.c_str());
    // An absent version is mapped to "-", so it compares unequal to the empty-string row.
    QCOMPARE(v.identity.version ? QString::fromStdString(*v.identity.version) : QStringLiteral("-"), version);
    QList<int> time;
    // The build time becomes a QList so it can be compared with the row's list; it stays empty
    // when none was named.
    if (v.identity.buildTime)
        time = QList<int>(v.identity.buildTime->begin(), v.identity.buildTime->end());
    QCOMPARE(time, buildTime);
}

// The test runs without a GUI, and the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSimParts)
#include "tst_simparts.moc"
