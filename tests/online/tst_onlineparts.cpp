// The pieces of the online upgrade that need no server: the update server setting, the request
// values a device record gives, the request bodies, the version answer as JSON, the file names
// accepted from the server, and the result texts.
#include "OnlineTestSupport.h"
#include "online/ExchangeSettings.h"
#include "online/OnlineMessages.h"
#include "online/ProgramsFolder.h"
#include "online/RequestValues.h"
#include "online/UpdateRequests.h"
#include "online/UpdateServerSetting.h"
#include "online/VersionOffer.h"
#include "support/ScopedEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

class TestOnlineParts : public QObject {
    Q_OBJECT
private:
    // Lives for the whole test object; writeConfig rewrites the one Config.ini inside it.
    QTemporaryDir m_dir;
    void writeConfig(const QByteArray &text)
    {
        QFile f(m_dir.filePath("Config.ini"));
        // Truncate, so each call replaces the whole file and no earlier setting survives.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        // Points the code under test at this file through the environment.
        qputenv("QUILLMARK_CONFIG", m_dir.filePath("Config.ini").toUtf8());
    }

private slots:
    void init()
    {
        // Cleared before every test function, so the file setting is what gets read unless a test
        // sets the variable itself.
        qunsetenv("QUILLMARK_UPDATESERVER");
    }

    void serverAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("parsed");
        // With no port given, 8083 is appended.
        QTest::newRow("address") << "127.0.0.1" << true << "127.0.0.1:8083";
        // Surrounding spaces are trimmed before parsing.
        QTest::newRow("address and port") << " 127.0.0.2:9000 " << true << "127.0.0.2:9000";
        QTest::newRow("name") << "updates.site-7.lan" << true << "updates.site-7.lan:8083";
        QTest::newRow("name and port") << "mirror:80" << true << "mirror:80";
        // Rejected: empty host or port, port 0 or above 65535, a sign or space in the port, two
        // ports, invalid dotted numbers, bad name characters or dashes, empty labels, a scheme or
        // path, and bracketed IPv6.
        for (const char *bad : {"", ":8083", "host:", "host:0", "host:65536", "host:+80", "host: 80",
                                "host:80:90", "999.1.1.1", "1.2.3", "1.2.3.4.5", "ho st", "-host",
                                "host-", "a..b", "http://host", "host/x", "[::1]:8083"})
            QTest::newRow(bad) << QString::fromLatin1(bad) << false << QString();
    }
    void serverAddresses()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, parsed);
        UpdateServerAddress address;
        QCOMPARE(parseUpdateServer(text, &address), valid);
        if (valid)
            QCOMPARE(address.text(), parsed);
    }

    void settingFromFileThenEnvironment()
    {
        // A present but empty UpdateServer line counts as not configured; comment lines are
        // ignored.
        writeConfig("[Online]\n; a comment\nUpdateServer=\n");
        QCOMPARE(updateServerSetting().state, UpdateServerSetting::NotConfigured);
        writeConfig("[Online]\nUpdateServer=127.0.0.5\n");
        UpdateServerSetting s = updateServerSetting();
        QCOMPARE(s.state, UpdateServerSetting::Configured);
        QCOMPARE(s.address.text(), QStringLiteral("127.0.0.5:8083"));
        QCOMPARE(s.address.url("/list"), std::string("http://127.0.0.5:8083/list"));

        // The environment variable takes precedence over the file.
        qputenv("QUILLMARK_UPDATESERVER", "127.0.0.6:1234");
        QCOMPARE(updateServerSetting().address.text(), QStringLiteral("127.0.0.6:1234"));
        qputenv("QUILLMARK_UPDATESERVER", "127.0.0.6:x");
        s = updateServerSetting();
        // Malformed keeps the raw text in value, so it can be shown in an error.
        QCOMPARE(s.state, UpdateServerSetting::Malformed);
        QCOMPARE(s.value, QStringLiteral("127.0.0.6:x"));
        // Set but empty: the environment still wins, and says "none".
        qputenv("QUILLMARK_UPDATESERVER", "");
        QCOMPARE(updateServerSetting().state, UpdateServerSetting::NotConfigured);
    }

    void exchangeLimitSettings_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("maximum");
        // Without MaxFirmwareSize the default kDefaultMaxFirmwareBytes applies.
        QTest::newRow("not set") << QByteArray() << qint64(kDefaultMaxFirmwareBytes);
        QTest::newRow("one mebibyte") << QByteArray("1048576") << qint64(1048576);
        // Zero, negative and non-numeric values all fall back to the default rather than failing.
        QTest::newRow("zero is ignored") << QByteArray("0") << qint64(kDefaultMaxFirmwareBytes);
        QTest::newRow("negative is ignored") << QByteArray("-5") << qint64(kDefaultMaxFirmwareBytes);
        QTest::newRow("not a number") << QByteArray("256M") << qint64(kDefaultMaxFirmwareBytes);
    }
    void exchangeLimitSettings()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, maximum);
        writeConfig(value.isEmpty() ? QByteArray("[Online]\n") : "[Online]\nMaxFirmwareSize=" + value + "\n");
        QCOMPARE(exchangeLimitsFromConfig().maxFirmwareBytes, maximum);
        // The environment wins over the file.
        const ScopedEnvironment fromEnvironment("QUILLMARK_MAXFIRMWARESIZE", "4096");
        QCOMPARE(exchangeLimitsFromConfig().maxFirmwareBytes, qint64(4096));
        // The limits on whole exchanges, each within its range.
        const ScopedEnvironment list("QUILLMARK_LISTTIMELIMIT", "2000");
        // 999 lies outside the accepted range for the download limit, so the default is kept,
        // while 2000 for the list limit is taken.
        const ScopedEnvironment download("QUILLMARK_DOWNLOADTIMELIMIT", "999");
        QCOMPARE(exchangeLimitsFromConfig().versionTotal, std::chrono::milliseconds(2000));
        QCOMPARE(exchangeLimitsFromConfig().downloadTotal, ExchangeLimits().downloadTotal);
    }

    void devIdOfVersion_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("devId");
        // Everything after the third dot, with its dots removed: "34500140.10010.131800" becomes
        // "3450014010010131800".
        QTest::newRow("usual") << QByteArray("V4.02.R11.34500140.10010.131800") << QByteArray("3450014010010131800");
        QTest::newRow("three dots") << QByteArray("V1.2.3.X") << QByteArray("X");
        QTest::newRow("nothing after the third") << QByteArray("V1.2.3.") << QByteArray();
        // With fewer than three dots, the whole string is used with its dots removed: "V1.2.3"
        // becomes "V123".
        QTest::newRow("two dots") << QByteArray("V1.2.3") << QByteArray("V123");
        QTest::newRow("no dots") << QByteArray("V123") << QByteArray("V123");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void devIdOfVersion()
    {
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, devId);
        QCOMPARE(::devIdOfVersion(version), devId);
    }

    void requestValuesOfRecord()
    {
        // Maps device types to request types: 2 gives 0; 0 and 3 give 1; 1 and other values, such
        // as -7, give 2.
        QCOMPARE(devTypeOfDevice(2), 0);
        QCOMPARE(devTypeOfDevice(0), 1);
        QCOMPARE(devTypeOfDevice(3), 1);
        QCOMPARE(devTypeOfDevice(1), 2);
        QCOMPARE(devTypeOfDevice(-7), 2);

        // The serial number, including non-ASCII UTF-8 bytes, becomes the UUID unchanged.
        DEV_INFO record = testRecord("127.0.0.1", "SN\xc3\xa9", "V4.02.R11.34500140.10010.131800", 3);
        record.DeviceInfo.BuildTime[1] = 2;
        record.DeviceInfo.BuildTime[2] = 9;
        const VersionRequestValues v = versionRequestValues(record);
        QCOMPARE(v.uuid, std::string("SN\xc3\xa9"));
        QCOMPARE(v.devId, std::string("3450014010010131800"));
        QCOMPARE(v.devType, 1);
        // The date is zero-padded: month 2 and day 9 become 02 and 09.
        QCOMPARE(v.curVersion, std::string("2012-02-09"));
    }

    void requestBodies()
    {
        std::string body;
        // DevType 2 is written as "NR", Expect 1 as "Important", and Manual 1 as "True".
        QVERIFY(BuildReq("U", "D", 2, "2012-06-21", 1, "SimpChinese", 1, &body));
        QCOMPARE(body, std::string(R"({"UUID":"U","DevID":"D","DevType":"NR","CurVersion":"2012-06-21","Expect":"Important","Language":"SimpChinese","Manual":"True"})"));
        QVERIFY(BuildDownloadReq("U", "D", "f.bin", "2024-05-01", 0, &body));
        QCOMPARE(body, std::string(R"({"UUID":"U","DevID":"D","FileName":"f.bin","Date":"2024-05-01","Manual":"False"})"));
        // Out-of-range codes, DevType 3 here and Manual 2 below, make the builders fail.
        QVERIFY(!BuildReq("U", "D", 3, "x", 0, "y", 0, &body));
        QVERIFY(!BuildDownloadReq("U", "D", "f", "d", 2, &body));
        // The buffer holds 4096 bytes with the terminating NUL.
        const size_t frame = std::string(R"({"UUID":"","DevID":"D","FileName":"f","Date":"d","Manual":"False"})").size();
        QVERIFY(BuildDownloadReq(std::string(4095 - frame, 'u'), "D", "f", "d", 0, &body));
        QCOMPARE(body.size(), size_t(4095));
        QVERIFY(!BuildDownloadReq(std::string(4096 - frame, 'u'), "D", "f", "d", 0, &body));
    }

    void escaping_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("escaped");
        QTest::newRow("quote and backslash") << QByteArray("a\"b\\c") << QByteArray("a\\\"b\\\\c");
        QTest::newRow("controls") << QByteArray("a\nb\x01\x7f", 5) << QByteArray("a\\u000ab\\u0001\\u007f");
        QTest::newRow("NUL") << QByteArray("a\0b", 3) << QByteArray("a\\u0000b");
        QTest::newRow("UTF-8 kept") << QByteArray("\xe4\xb8\xad") << QByteArray("\xe4\xb8\xad");
        // Malformed UTF-8 is replaced with the replacement character EF BF BD.
        QTest::newRow("malformed UTF-8 replaced") << QByteArray("a\xff") << QByteArray("a\xef\xbf\xbd");
    }
    void escaping()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, escaped);
        const std::string out = jsonEscaped(value.toStdString());
        QCOMPARE(QByteArray::fromStdString(out), escaped);
        // An independent reader gets the value back (malformed bytes aside).
        const QJsonDocument doc = QJsonDocument::fromJson("{\"v\":\"" + QByteArray::fromStdString(out) + "\"}");
        QVERIFY(doc.isObject());
        // Skipped for the malformed row, since the replacement character cannot give back the
        // original byte.
        if (value != "a\xff")
            QCOMPARE(doc.object().value("v").toString().toUtf8(), value);
    }

    void versionOffers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("usable");
        QTest::newRow("full") << QByteArray(R"({"FileName":"f.bin","DevID":"1","Date":"2024-05-01","FileSize":123,"FileLevel":"Latest","ChangeLog":"x"})") << true;
        QTest::newRow("three strings") << QByteArray(R"({"FileName":"f","DevID":"1","Date":"d"})") << true;
        QTest::newRow("not JSON") << QByteArray(R"({"FileName":"f","DevID":"1","Date":"d")") << false;
        QTest::newRow("trailing text") << QByteArray(R"({"FileName":"f","DevID":"1","Date":"d"} x)") << false;
        QTest::newRow("array") << QByteArray(R"(["FileName","DevID","Date"])") << false;
        QTest::newRow("FileName a number") << QByteArray(R"({"FileName":5,"DevID":"1","Date":"d"})") << false;
        QTest::newRow("Date missing") << QByteArray(R"({"FileName":"f","DevID":"1"})") << false;
        QTest::newRow("DevID null") << QByteArray(R"({"FileName":"f","DevID":null,"Date":"d"})") << false;
        // A duplicate key is refused, so a second FileName cannot override the first.
        QTest::newRow("two FileNames") << QByteArray(R"({"FileName":"f","FileName":"../g","DevID":"1","Date":"d"})") << false;
        // Nesting 100 arrays deep inside ChangeLog makes the answer unusable.
        QTest::newRow("deep") << QByteArray(R"({"FileName":"f","DevID":"1","Date":"d","ChangeLog":)") + QByteArray(100, '[') + QByteArray(100, ']') + "}" << false;
    }
    void versionOffers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, usable);
        VersionOffer offer;
        QCOMPARE(parseVersionOffer(answer.toStdString(), &offer), usable);
        // Only the full row checks fields; FileSize is kept as the string "123", not as a number.
        if (QTest::currentDataTag() == QLatin1String("full")) {
            QCOMPARE(offer.fileName, std::string("f.bin"));
            QCOMPARE(offer.devId, std::string("1"));
            QCOMPARE(offer.date, std::string("2024-05-01"));
            QCOMPARE(offer.fileSize, std::string("123"));
            QCOMPARE(offer.fileLevel, std::string("Latest"));
            QCOMPARE(offer.changeLog, std::string("x"));
        }
    }

    void fileNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("plain") << QByteArray("IPC_V4.02.R12.bin") << true;
        QTest::newRow("UTF-8") << QByteArray("\xe5\x9b\xba\xe4\xbb\xb6.bin") << true;
        // 255 bytes is the longest name accepted; 256 is refused.
        QTest::newRow("255 bytes") << QByteArray(255, 'a') << true;
        QTest::newRow("256 bytes") << QByteArray(256, 'a') << false;
        // Refused: empty, dot names, any separator, a leading slash or dot, a double dot inside a
        // name, a drive prefix, and control characters.
        for (const char *bad : {"", ".", "..", "../x", "..\\x", "a/b", "a\\b", "/abs", "x..y", ".hidden",
                                "C:x", "a\tb", "a\x7f"})
            QTest::newRow(bad) << QByteArray(bad) << false;
        QTest::newRow("NUL") << QByteArray("a\0b", 3) << false;
        QTest::newRow("malformed UTF-8") << QByteArray("a\xff.bin") << false;
    }
    void fileNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, plain);
        QCOMPARE(isPlainFileName(name.toStdString()), plain);
    }

    void resultTexts()
    {
        // Codes 0 to 9 map to these texts; 0, 8 and 9 all give UnKnown.
        const QStringList expected = {"UnKnown", "Newest", "Timeout", "NetworkError", "ServerError",
                                      "ServerUNAvailable", "ParamError", "NotFound", "UnKnown", "UnKnown"};
        for (int code = 0; code < expected.size(); ++code)
            QCOMPARE(onlineResultText(code), expected[code]);
        // Negative codes also give UnKnown.
        QCOMPARE(onlineResultText(-1), QStringLiteral("UnKnown"));
        QCOMPARE(downloadResultText(0), QStringLiteral("DownLoadSuccess"));
        QCOMPARE(downloadResultText(7), QStringLiteral("NotFound"));
        QCOMPARE(downloadProgressText(37), QStringLiteral("DownProcess 37"));
        // Progress -1 gives the failure text instead of a percentage.
        QCOMPARE(downloadProgressText(-1), QStringLiteral("Download the program fails"));
    }
};

QTEST_GUILESS_MAIN(TestOnlineParts)
#include "tst_onlineparts.moc"
