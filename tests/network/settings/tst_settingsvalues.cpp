// The checks and rules of the advanced and WiFi settings that need no device: address and port
// fields, the newer-firmware rule, the WiFi record as OK fills it, the DDNS records' bounds and
// the DDNS registration hosts read from Config.ini.
#include "network/settings/AdvancedRecords.h"
#include "network/settings/AdvancedSettings.h"
#include "network/settings/DdnsRegistration.h"
#include "network/settings/SettingsValues.h"
#include "network/settings/WifiSettings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Baseline WiFi record: OPEN authentication, Infra, channel 6. wifiRecordOnOk expects these to
// survive when no access point is picked.
CONFIG_WIFI wifiRecord(const char *encryption, int keyType)
{
    CONFIG_WIFI record{};
    copyField(record.szSSID, "Home");
    copyField(record.szEncrypType, encryption);
    copyField(record.szAuth, "OPEN");
    copyField(record.szNetType, "Infra");
    record.nChannel = 6;
    record.nKeyType = keyType;
    return record;
}

// Every field differs from wifiRecord's (SHARE, Adhoc, channel 11), so the test can tell which
// record a value came from.
CONFIG_WIFI_AP accessPoint(const char *ssid, const char *encryption)
{
    CONFIG_WIFI_AP ap{};
    copyField(ap.szSSID, ssid);
    copyField(ap.szEncrypType, encryption);
    copyField(ap.szAuth, "SHARE");
    copyField(ap.szNetType, "Adhoc");
    ap.nSignal = 3;
    ap.nChannel = 11;
    return ap;
}

WifiValues values(bool enabled, int keyType)
{
    WifiValues v;
    v.enabled = enabled;
    v.ssid = "Typed";
    v.keyTypeIndex = keyType;
    v.key = "secret-key";
    v.address = 0xC0A80164;   // 192.168.1.100
    v.mask = 0xFFFFFF00;
    v.gateway = 0xC0A80101;
    return v;
}

}   // namespace

class TestSettingsValues : public QObject {
    Q_OBJECT

private slots:
    void addressFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<uint>("address");
        QTest::newRow("plain") << "9.9.9.9" << true << 0x09090909u;
        QTest::newRow("spaces around") << " 10.0.0.1 " << true << 0x0A000001u;
        QTest::newRow("zeros") << "0.0.0.0" << true << 0u;
        QTest::newRow("three parts") << "1.2.3" << false << 0u;
        QTest::newRow("five parts") << "1.2.3.4.5" << false << 0u;
        QTest::newRow("octet 256") << "256.1.1.1" << false << 0u;
        QTest::newRow("empty part") << "1..2.3" << false << 0u;
        QTest::newRow("sign") << "+1.2.3.4" << false << 0u;
        QTest::newRow("negative") << "1.2.3.-4" << false << 0u;
        QTest::newRow("space inside") << "1.2. 3.4" << false << 0u;
        QTest::newRow("four digits") << "0001.2.3.4" << false << 0u;
        QTest::newRow("letters") << "a.b.c.d" << false << 0u;
        QTest::newRow("empty") << "" << false << 0u;
    }
    void addressFields()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(uint, address);
        Ipv4Word parsed = 0x12345678;
        QCOMPARE(parseAddressField(text, &parsed), accepted);
        QCOMPARE(parsed, accepted ? Ipv4Word(address) : Ipv4Word(0x12345678));
    }

    // parsePortField accepts 0 through 65535 in plain decimal only; 0 is accepted here.
    void portFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("0") << "0" << true;
        QTest::newRow("65535") << "65535" << true;
        QTest::newRow("spaces around") << " 80 " << true;
        QTest::newRow("70000") << "70000" << false;
        QTest::newRow("65536") << "65536" << false;
        QTest::newRow("-1") << "-1" << false;
        QTest::newRow("plus") << "+80" << false;
        QTest::newRow("exponent") << "1e3" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("hex") << "0x50" << false;
    }
    void portFields()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        // The marker -7 is checked only when the text is refused; an accepted value is not
        // compared.
        int32_t port = -7;
        QCOMPARE(parsePortField(text, &port), accepted);
        if (!accepted)
            QCOMPARE(port, -7);
    }

    // A port field left as the device showed it keeps the device's value, even one that is no
    // port; changed, it must be a port.
    void portFieldKeepsTheDevicesValue()
    {
        // The second argument is the device's value. Text equal to it, "-1" against -1, is kept
        // even though it is no port. "-2" differs, so it must be a port and is refused, as is
        // "70000" against 80.
        int32_t port = 0;
        QVERIFY(readPortField("-1", -1, &port));
        QCOMPARE(port, -1);
        QVERIFY(!readPortField("-2", -1, &port));
        QVERIFY(!readPortField("70000", 80, &port));
        QVERIFY(readPortField("8080", 80, &port));
        QCOMPARE(port, 8080);
    }

    // Elements 0 to 2 are year, month and day; 4 to 6 are hour, minute and second. The first two
    // rows sit one second apart on either side of the threshold.
    void newerFirmware_data()
    {
        QTest::addColumn<QList<int>>("buildTime");
        QTest::addColumn<bool>("newer");
        QTest::newRow("2012-06-22 00:00:00") << QList<int>{2012, 6, 22, 0, 0, 0, 0, 0} << true;
        QTest::newRow("2012-06-21 23:59:59") << QList<int>{2012, 6, 21, 0, 23, 59, 59, 0} << false;
        QTest::newRow("2015-03-07") << QList<int>{2015, 3, 7, 0, 10, 0, 0, 0} << true;
        QTest::newRow("2011-12-31") << QList<int>{2011, 12, 31, 0, 0, 0, 0, 0} << false;
        QTest::newRow("nothing") << QList<int>{0, 0, 0, 0, 0, 0, 0, 0} << false;
        // Element 3 is not part of the text.
        QTest::newRow("element 3 ignored") << QList<int>{2012, 6, 21, 99, 0, 0, 0, 0} << false;
    }
    // isNewerFirmware takes an int32_t[8], so each row's list must have exactly eight entries.
    void newerFirmware()
    {
        QFETCH(QList<int>, buildTime);
        QFETCH(bool, newer);
        int32_t time[8];
        for (int i = 0; i < 8; ++i)
            time[i] = buildTime[i];
        QCOMPARE(isNewerFirmware(time), newer);
    }

    // keyChoice 0 is hex and 1 is ASCII. An encryption other than WEP always stores key type 1,
    // and the picked access point's encryption decides, not the record's. With WEP and hex, an
    // unpicked record that is disabled keeps type 1, but a picked WEP access point gives 0 even
    // when disabled.
    void wifiRecordOnOk_data()
    {
        QTest::addColumn<QByteArray>("encryption");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("keyChoice");
        QTest::addColumn<QByteArray>("pickedEncryption");   // empty: nothing picked
        QTest::addColumn<int>("keyType");
        QTest::addColumn<QByteArray>("ssid");
        QTest::newRow("not WEP: ASCII whatever is chosen") << QByteArray("AES") << true << 0 << QByteArray() << 1 << QByteArray("Typed");
        QTest::newRow("WEP, hex, on") << QByteArray("WEP") << true << 0 << QByteArray() << 0 << QByteArray("Typed");
        QTest::newRow("WEP, hex, off") << QByteArray("WEP") << false << 0 << QByteArray() << 1 << QByteArray("Typed");
        QTest::newRow("WEP, ASCII") << QByteArray("WEP") << true << 1 << QByteArray() << 1 << QByteArray("Typed");
        QTest::newRow("WEP picked, ASCII") << QByteArray("AES") << true << 1 << QByteArray("WEP") << 1 << QByteArray("Office");
        QTest::newRow("WEP picked, hex") << QByteArray("AES") << false << 0 << QByteArray("WEP") << 0 << QByteArray("Office");
        QTest::newRow("AES picked, hex") << QByteArray("WEP") << true << 0 << QByteArray("AES") << 1 << QByteArray("Office");
    }
    void wifiRecordOnOk()
    {
        QFETCH(QByteArray, encryption);
        QFETCH(bool, enabled);
        QFETCH(int, keyChoice);
        QFETCH(QByteArray, pickedEncryption);
        QFETCH(int, keyType);
        QFETCH(QByteArray, ssid);
        // The record always starts with key type 1. The access point is built every time but
        // passed only when an encryption was picked.
        CONFIG_WIFI record = wifiRecord(encryption.constData(), 1);
        const CONFIG_WIFI_AP ap = accessPoint("Office", pickedEncryption.constData());
        QVERIFY(applyWifiValues(record, values(enabled, keyChoice),
                                pickedEncryption.isEmpty() ? nullptr : &ap));
        QCOMPARE(record.nKeyType, keyType);
        QCOMPARE(fieldText(record.szSSID), ssid);
        QCOMPARE(record.bEnable, uint8_t(enabled));
        QCOMPARE(fieldText(record.szKey), QByteArray("secret-key"));
        QCOMPARE(ipv4Text(record.HostIP), QString("192.168.1.100"));
        QCOMPARE(ipv4Text(record.Gateway), QString("192.168.1.1"));
        // Without a pick, channel and authentication stay the record's (6, OPEN). With a pick, the
        // channel becomes 0 rather than the access point's 11.
        if (pickedEncryption.isEmpty()) {
            QCOMPARE(record.nChannel, 6);
            QCOMPARE(fieldText(record.szAuth), QByteArray("OPEN"));
        } else {
            // The access point's identity and security replace the record's.
            QCOMPARE(record.nChannel, 0);
            QCOMPARE(fieldText(record.szEncrypType), pickedEncryption);
            QCOMPARE(fieldText(record.szAuth), QByteArray("SHARE"));
            QCOMPARE(fieldText(record.szNetType), QByteArray("Adhoc"));
        }
    }

    void wifiGatewayOutsideTheSubnetChangesNothing()
    {
        const CONFIG_WIFI before = wifiRecord("AES", 1);
        CONFIG_WIFI record = before;
        WifiValues v = values(true, 1);
        v.gateway = 0xC0A80201;   // 192.168.2.1
        QVERIFY(!applyWifiValues(record, v));
        QVERIFY(sameRecord(record, before));
        v.mask = 0xFFFF0000;
        QVERIFY(applyWifiValues(record, v));
    }

    // Levels 0 to 5 index the six words; any other level, negative or large, gives "No Signal". A
    // code of 0 gives the same text as -10005.
    void signalWordsAndScanErrors()
    {
        const QStringList words = {"No Signal", "Very Low", "Low", "Good", "Very Good", "Excellent"};
        for (int level = 0; level < 6; ++level)
            QCOMPARE(QString(wifiSignalWordSource(level)), words[level]);
        for (int level : {-1, 6, 7, 1000})
            QCOMPARE(QString(wifiSignalWordSource(level)), QString("No Signal"));
        QCOMPARE(QString(wifiScanErrorSource(-2)), QString("Please select the devices to configure(Same type)"));
        QCOMPARE(QString(wifiScanErrorSource(-11300)), QString("No Power"));
        QCOMPARE(QString(wifiScanErrorSource(-10005)), QString("Get Config failed!"));
        QCOMPARE(QString(wifiScanErrorSource(0)), QString("Get Config failed!"));
    }

    // Counts from the device are bounded by the record's room; unused (nameless) entries never
    // match.
    void ddnsRecordsAreBounded()
    {
        // Types are named T0, T1 and so on. nCount -1 gives nothing, 1000 is cut to DDNS_TYPE_MAX,
        // and 2 gives the first two names.
        CONFIG_DDNS_TYPES types{};
        for (int i = 0; i < DDNS_TYPE_MAX; ++i)
            copyField(types.szTypeName[i], QByteArray("T") + QByteArray::number(i));
        types.nCount = -1;
        QVERIFY(ddnsTypeNames(types).isEmpty());
        types.nCount = 1000;
        QCOMPARE(ddnsTypeNames(types).size(), DDNS_TYPE_MAX);
        types.nCount = 2;
        QCOMPARE(ddnsTypeNames(types), (QList<QByteArray>{"T0", "T1"}));

        // In a zeroed record only entry 3 has a name. Searching for "" must not match the nameless
        // entries, and an absent name gives -1.
        CONFIG_DDNS ddns{};
        copyField(ddns.Entries[3].szTypeName, "Oray");
        QCOMPARE(findDdnsEntry(ddns, "Oray"), 3);
        QCOMPARE(findDdnsEntry(ddns, ""), -1);
        QCOMPARE(findDdnsEntry(ddns, "CN99"), -1);

        // The scan count is clamped to 0 through WIFI_SCAN_MAX.
        CONFIG_WIFI_SCAN scan{};
        scan.nCount = 33;
        QCOMPARE(wifiScanCount(scan), WIFI_SCAN_MAX);
        scan.nCount = -5;
        QCOMPARE(wifiScanCount(scan), 0);
    }

    // The online state is the device's report: storing an entry never changes it.
    void ddnsEntryRoundTrip()
    {
        CONFIG_DDNS_ENTRY entry{};
        entry.bOnline = 1;
        DdnsEntryValues v;
        v.enabled = true;
        v.online = false;
        // A 100-byte domain comes back as 63 bytes after storeDdnsEntry and ddnsEntryValues.
        v.domain = QByteArray(100, 'd');   // cut to the field
        v.userName = "user";
        v.password = "pw";
        v.serverName = "server";
        v.serverPort = 8080;
        storeDdnsEntry(entry, v);
        // values.online was false, yet bOnline stays 1.
        QCOMPARE(entry.bOnline, uint8_t(1));
        const DdnsEntryValues back = ddnsEntryValues(entry);
        QCOMPARE(back.domain, QByteArray(63, 'd'));
        QCOMPARE(back.password, QByteArray("pw"));
        QCOMPARE(back.serverPort, 8080);
        QVERIFY(back.enabled);
    }

    // Accepted: a host name or IPv4 address, optionally with a port from 1 to 65535. Refused: a
    // scheme, path, user, query, space, empty port, out-of-range octet, three-number address or
    // label ending in a hyphen.
    void registrationHosts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("name") << "ddns.example.net" << true;
        QTest::newRow("name and port") << "ddns.example.net:8080" << true;
        QTest::newRow("address") << "192.0.2.7" << true;
        QTest::newRow("scheme") << "http://ddns.example.net" << false;
        QTest::newRow("path") << "ddns.example.net/register" << false;
        QTest::newRow("user") << "me@ddns.example.net" << false;
        QTest::newRow("space") << "ddns example" << false;
        QTest::newRow("port 0") << "ddns.example.net:0" << false;
        QTest::newRow("port 70000") << "ddns.example.net:70000" << false;
        QTest::newRow("empty port") << "ddns.example.net:" << false;
        QTest::newRow("bad address") << "999.1.1.1" << false;
        QTest::newRow("three numbers") << "1.2.3" << false;
        QTest::newRow("query") << "a.example?x=1" << false;
        QTest::newRow("label with hyphen at end") << "a-.example" << false;
    }
    void registrationHosts()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(isRegistrationHost(text), accepted);
    }

    // The hosts come from section [DDNS] of Config.ini; a key with spaces works both as typed
    // in the file and as QSettings writes it.
    void registrationFromConfigIni_data()
    {
        QTest::addColumn<bool>("writtenByQSettings");
        QTest::newRow("typed by hand") << false;
        QTest::newRow("written by QSettings") << true;
    }
    // The hand-typed file has spaces around '=' and "a,b", which QSettings would read as a list.
    // The QSettings branch writes "a b" instead, and both must come out Malformed.
    void registrationFromConfigIni()
    {
        QFETCH(bool, writtenByQSettings);
        QTemporaryDir dir;
        const QString path = dir.filePath("Config.ini");
        if (writtenByQSettings) {
            // The QSettings object is destroyed at the end of this block, which writes the file
            // before ddnsRegistration reads it.
            QSettings ini(path, QSettings::IniFormat);
            ini.setValue("DDNS/CP Plus DDNS", "cpplus.example.net:8000");
            ini.setValue("DDNS/DynDns", "dyn.example.org");
            ini.setValue("DDNS/Oray", "");
            ini.setValue("DDNS/NO-IP", "http://evil.example/path");
            ini.setValue("DDNS/MYQ-SEE", "a b");
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[DDNS]\n"
                       "CP Plus DDNS=cpplus.example.net:8000\n"
                       "DynDns = dyn.example.org\n"
                       "Oray=\n"
                       "NO-IP=http://evil.example/path\n"
                       "MYQ-SEE=a,b\n");
        }
        // ddnsRegistration reads the file named by QUILLMARK_CONFIG; the variable is unset again
        // after the loop.
        qputenv("QUILLMARK_CONFIG", path.toLocal8Bit());
        const struct {
            const char *provider;
            DdnsRegistration::Status status;
            const char *url;
        } cases[] = {
            {"CP Plus DDNS", DdnsRegistration::Ready, "http://cpplus.example.net:8000"},
            {"DynDns", DdnsRegistration::Ready, "http://dyn.example.org"},
            {"Oray", DdnsRegistration::NotConfigured, ""},
            {"CN99", DdnsRegistration::NotConfigured, ""},
            {"NO-IP", DdnsRegistration::Malformed, ""},
            {"MYQ-SEE", DdnsRegistration::Malformed, ""},
            {"Elive", DdnsRegistration::UnknownProvider, ""},
            {"", DdnsRegistration::UnknownProvider, ""},
        };
        for (const auto &c : cases) {
            const DdnsRegistration registration = ddnsRegistration(QString::fromLatin1(c.provider));
            QCOMPARE(int(registration.status), int(c.status));
            QCOMPARE(registration.url, QString::fromLatin1(c.url));
        }
        qunsetenv("QUILLMARK_CONFIG");
    }

    // The sample Config.ini lists every provider, empty: nothing is opened until one is set.
    void sampleConfigListsEveryProviderEmpty()
    {
        // QUILLMARK_SOURCE_DIR must point at the source tree. Without it the path begins at
        // "/runtime" and the exists check fails.
        const QString sample = qEnvironmentVariable("QUILLMARK_SOURCE_DIR") + "/runtime/files/Config.ini";
        QVERIFY(QFile::exists(sample));
        QSettings ini(sample, QSettings::IniFormat);
        ini.beginGroup("DDNS");
        // Every provider ddnsRegistrationProviders() lists must be a key in [DDNS], with an empty
        // value.
        for (const QString &provider : ddnsRegistrationProviders()) {
            QVERIFY2(ini.contains(provider), qPrintable(provider));
            QCOMPARE(ini.value(provider).toString(), QString());
        }
    }
};

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestSettingsValues)
#include "tst_settingsvalues.moc"
