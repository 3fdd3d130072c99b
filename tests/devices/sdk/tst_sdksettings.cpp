// Where the SDK sends search datagrams: Config.ini, the environment, and the defaults.
#include "devices/sdk/SdkSettings.h"

#include <QTemporaryDir>
#include <QTest>

class TestSdkSettings : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Writes Config.ini into the temporary directory and points QUILLMARK_CONFIG at it, so
    // fromConfig reads this file; each call replaces the previous contents.
    void writeConfig(const QByteArray &text)
    {
        QFile f(m_dir.filePath("Config.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        qputenv("QUILLMARK_CONFIG", m_dir.filePath("Config.ini").toUtf8());
    }
    // Turns endpoints into address:port text so whole lists can be compared with QCOMPARE.
    static QStringList texts(const std::vector<proto::Endpoint> &list)
    {
        QStringList out;
        for (const auto &e : list)
            out << QString::fromStdString(e.toString());
        return out;
    }

private slots:
    // Qt runs this before each test function and before each data row, so overrides set by an
    // earlier test or row are cleared first.
    void init()
    {
        qunsetenv("QUILLMARK_SEARCHDESTINATIONS");
        qunsetenv("QUILLMARK_SEARCHPORT");
        qunsetenv("QUILLMARK_UPGRADEIDLETIMEOUT");
        qunsetenv("QUILLMARK_IDLECONNECTIONTIME");
    }

    void fileThenEnvironment()
    {
        writeConfig("[Device]\nSearchDestinations=127.0.0.1, 127.0.0.2:4000,bogus\nSearchPort=5000\n"
                    "UpgradeIdleTimeout=1500\n");
        SdkSettings s = SdkSettings::fromConfig();
        // The unparsable entry is dropped, the entry without a port takes SearchPort 5000, and the
        // explicit port 4000 is kept.
        QCOMPARE(texts(s.searchDestinations), QStringList({"127.0.0.1:5000", "127.0.0.2:4000"}));
        QCOMPARE(s.upgradeIdleTimeoutMs, 1500);

        qputenv("QUILLMARK_SEARCHDESTINATIONS", "127.0.0.9");
        qputenv("QUILLMARK_SEARCHPORT", "6000");
        // The environment values replace both the file's destinations and its port.
        s = SdkSettings::fromConfig();
        QCOMPARE(texts(s.searchDestinations), QStringList({"127.0.0.9:6000"}));
    }

    void defaultsAreInterfaceBroadcasts()
    {
        writeConfig("[Device]\n");
        const SdkSettings s = SdkSettings::fromConfig();
        QCOMPARE(texts(s.searchDestinations), texts(SdkSettings::interfaceBroadcasts(34569)));
        // An empty [Device] section yields these defaults for the two timeouts.
        QCOMPARE(s.upgradeIdleTimeoutMs, 180000);
        QCOMPARE(s.idleConnectionMs, 10000);
        for (const auto &e : s.searchDestinations)
            QVERIFY(e.address >> 24 != 127);   // loopback is never a default destination
    }

    // How long a logged-out connection stays open: 0 keeps none, more than a minute is cut to
    // a minute, and what is not a count of milliseconds leaves the default.
    void idleConnectionTime_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("ms");
        QTest::newRow("off") << "0" << 0;
        QTest::newRow("given") << "2500" << 2500;
        QTest::newRow("capped") << "3600000" << 60000;
        QTest::newRow("negative") << "-5" << 10000;
        QTest::newRow("not a number") << "soon" << 10000;
    }
    void idleConnectionTime()
    {
        QFETCH(QString, value);
        QFETCH(int, ms);
        writeConfig("[Device]\nIdleConnectionTime=" + value.toUtf8() + "\n");
        QCOMPARE(SdkSettings::fromConfig().idleConnectionMs, ms);
        // The environment overrides whatever the file says, including a valid file value; init
        // clears it again before the next row.
        qputenv("QUILLMARK_IDLECONNECTIONTIME", "0");
        QCOMPARE(SdkSettings::fromConfig().idleConnectionMs, 0);
    }
};

QTEST_GUILESS_MAIN(TestSdkSettings)
#include "tst_sdksettings.moc"
