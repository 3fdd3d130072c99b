// The PC's DNS servers read from resolver configuration fixtures: one server, two, a local stub
// resolver with its upstream servers, none, comments and IPv6 lines; and the files as settings.
#include "network/settings/PcDnsServers.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Turns each Ipv4Word into dotted text with ipv4Text, keeping the order, so results compare as
// readable strings.
QStringList texts(const QList<Ipv4Word> &servers)
{
    QStringList list;
    for (const Ipv4Word server : servers)
        list << ipv4Text(server);
    return list;
}

}   // namespace

class TestPcDnsServers : public QObject {
    Q_OBJECT

private slots:
    // A null QByteArray() means the upstream file is not created. QByteArray("") is not null, so
    // the "empty file" row still writes an empty resolv.conf.
    void serversFromFixtures_data()
    {
        QTest::addColumn<QByteArray>("resolvConf");
        QTest::addColumn<QByteArray>("upstream");   // null: the file does not exist
        QTest::addColumn<QStringList>("servers");
        QTest::newRow("one server") << QByteArray("nameserver 192.168.1.1\n") << QByteArray()
                                    << QStringList{"192.168.1.1"};
        QTest::newRow("two servers, search and options")
            << QByteArray("search lan\nnameserver 10.0.0.2\noptions edns0\nnameserver 10.0.0.3\n")
            << QByteArray() << QStringList{"10.0.0.2", "10.0.0.3"};
        QTest::newRow("stub resolver with upstream servers")
            << QByteArray("# This is /run/systemd/resolve/stub-resolv.conf\nnameserver 127.0.0.53\n"
                          "options edns0 trust-ad\nsearch .\n")
            << QByteArray("nameserver 192.0.2.53\nnameserver 2001:db8::53\nnameserver 198.51.100.53\n")
            << QStringList{"192.0.2.53", "198.51.100.53"};
        // With only the stub and no upstream file the result is empty: the stub address itself is
        // never reported.
        QTest::newRow("stub resolver, no upstream file")
            << QByteArray("nameserver 127.0.0.53\n") << QByteArray() << QStringList{};
        QTest::newRow("none") << QByteArray("search example.net\n") << QByteArray() << QStringList{};
        QTest::newRow("empty file") << QByteArray("") << QByteArray() << QStringList{};
        QTest::newRow("comments and IPv6")
            << QByteArray("# nameserver 1.1.1.1\n; nameserver 1.0.0.1\nnameserver fe80::1%eth0\n"
                          "nameserver ::1\n  nameserver\t172.16.0.1  # office\nnameserver 300.1.1.1\n"
                          "nameservers 9.9.9.9\nnameserver\n")
            << QByteArray() << QStringList{"172.16.0.1"};
        QTest::newRow("repeats dropped, stub among others")
            << QByteArray("nameserver 10.1.1.1\nnameserver 127.0.0.53\nnameserver 10.1.1.1\n")
            << QByteArray("nameserver 10.1.1.1\nnameserver 10.2.2.2\nnameserver 127.0.0.1\n")
            << QStringList{"10.1.1.1", "10.2.2.2"};
        QTest::newRow("CRLF lines") << QByteArray("nameserver 10.9.9.9\r\nnameserver 10.8.8.8\r\n")
                                    << QByteArray() << QStringList{"10.9.9.9", "10.8.8.8"};
    }
    // Each row gets a fresh temporary directory. The main file is always written; the upstream
    // file only when the row's value is not null.
    void serversFromFixtures()
    {
        QFETCH(QByteArray, resolvConf);
        QFETCH(QByteArray, upstream);
        QFETCH(QStringList, servers);
        QTemporaryDir dir;
        ResolverFiles files{dir.filePath("resolv.conf"), dir.filePath("upstream.conf")};
        QFile main(files.resolvConf);
        QVERIFY(main.open(QIODevice::WriteOnly));
        main.write(resolvConf);
        main.close();
        if (!upstream.isNull()) {
            QFile up(files.upstreamResolvConf);
            QVERIFY(up.open(QIODevice::WriteOnly));
            up.write(upstream);
        }
        QCOMPARE(texts(pcDnsServers(files)), servers);
    }

    // Both missing files and empty paths give an empty list rather than an error.
    void missingFilesGiveNothing()
    {
        QVERIFY(pcDnsServers({"/nonexistent/resolv.conf", "/nonexistent/upstream"}).isEmpty());
        QVERIFY(pcDnsServers({QString(), QString()}).isEmpty());
    }

    // The files are settings: the environment wins over Config.ini, which wins over the default.
    void filesAreSettings()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath("Config.ini");
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Network]\nResolvConf=/from/ini\n");
        file.close();
        // QUILLMARK_CONFIG selects the ini file. The two resolver variables are unset so the ini
        // value and the built-in default can show through.
        qputenv("QUILLMARK_CONFIG", ini.toLocal8Bit());
        qunsetenv("QUILLMARK_RESOLVCONF");
        qunsetenv("QUILLMARK_UPSTREAMRESOLVCONF");
        QCOMPARE(resolverFiles().resolvConf, QString("/from/ini"));
        // The ini sets only ResolvConf, so the upstream path falls back to the default.
        QCOMPARE(resolverFiles().upstreamResolvConf, QString("/run/systemd/resolve/resolv.conf"));
        qputenv("QUILLMARK_RESOLVCONF", "/from/environment");
        QCOMPARE(resolverFiles().resolvConf, QString("/from/environment"));
        // Both variables are unset afterwards rather than restored, so later tests see neither.
        qunsetenv("QUILLMARK_RESOLVCONF");
        qunsetenv("QUILLMARK_CONFIG");
    }
};

QTEST_GUILESS_MAIN(TestPcDnsServers)
#include "tst_pcdnsservers.moc"
