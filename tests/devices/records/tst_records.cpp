// Conversion of search records, cloud IDs, build dates and meta-type copies.
#include "devices/records/DeviceRecords.h"
#include "support/ProcessRun.h"

#include <QTest>

class TestRecords : public QObject {
    Q_OBJECT
private slots:
    // The rows cover letter case, the all-ones and all-zero addresses, and early stops. "00-12"
    // stops at the '-' after reading "00", so it gets the same ID as the all-zero row, and so does
    // "zz".
    void cloudIdFromMac_data()
    {
        QTest::addColumn<QByteArray>("mac");
        QTest::addColumn<QByteArray>("cloudId");
        // Published vectors: hashed texts 00123456789f, 1000000000004 and 000000000005.
        QTest::newRow("ordinary") << QByteArray("00:12:34:56:78:9a") << QByteArray("7b6ecbf6732ba646");
        QTest::newRow("upper case") << QByteArray("00:12:34:56:78:9A") << QByteArray("7b6ecbf6732ba646");
        QTest::newRow("above 48 bits") << QByteArray("ff:ff:ff:ff:ff:ff") << QByteArray("23d90250629f4c95");
        QTest::newRow("zero") << QByteArray("00:00:00:00:00:00") << QByteArray("0590253dc1c87f25");
        // Reading stops at the first character that is not a hex digit.
        QTest::newRow("no digits") << QByteArray("zz") << QByteArray("0590253dc1c87f25");
        QTest::newRow("stops early") << QByteArray("00-12") << QByteArray("0590253dc1c87f25");
    }
    // CloudIdFromMac must give the row's expected ID for each MAC text.
    void cloudIdFromMac()
    {
        QFETCH(QByteArray, mac);
        QFETCH(QByteArray, cloudId);
        QCOMPARE(CloudIdFromMac(mac), cloudId);
    }

    // The record is filled with 0x5A before its fields are set, so any field the conversion copied
    // wholesale would show up as non-zero in the checks below.
    void searchRecordBecomesDevInfo()
    {
        SDK_CONFIG_NET_COMMON_V2 r{};
        memset(&r, 0x5A, sizeof r);   // the parts not copied must not leak through
        copyField(r.HostName, "NVR-lobby");
        const uint8_t ip[4] = {192, 168, 1, 10}, mask[4] = {255, 255, 255, 0}, gw[4] = {192, 168, 1, 1};
        memcpy(r.HostIP, ip, 4);
        memcpy(r.Submask, mask, 4);
        memcpy(r.Gateway, gw, 4);
        r.HttpPort = 80;
        r.TCPPort = 34567;
        for (int i = 0; i < 6; ++i)
            r.ExtraParams[i] = 100 + i;
        r.ExtraFlag = 3;
        copyField(r.Mac, "00:12:34:56:78:9a");
        // With SerialNo zeroed, the cloud ID comes from the MAC, and so it matches the "ordinary"
        // row of cloudIdFromMac.
        memset(r.SerialNo, 0, sizeof r.SerialNo);
        copyField(r.SoftwareVersion, "V4.02.R11");
        const int32_t bt[8] = {2015, 3, 7, 0, 10, 20, 30, 0};
        memcpy(r.BuildTime, bt, sizeof bt);

        // The index passed in becomes nIndex. The login ID starts at 0, the user name at "admin"
        // and the password empty, and nPort is taken from TCPPort.
        const DEV_INFO d = DevInfoFromSearchRecord(r, 7);
        QCOMPARE(d.nIndex, 7);
        QCOMPARE(d.lLoginID, 0);
        QCOMPARE(d.nPort, 34567);
        QCOMPARE(QByteArray(d.szIP), QByteArray("192.168.1.10"));
        QCOMPARE(QByteArray(d.szUserName), QByteArray("admin"));
        QCOMPARE(QByteArray(d.szPassword), QByteArray());
        QCOMPARE(QByteArray(d.szCloudID), QByteArray("7b6ecbf6732ba646"));
        QCOMPARE(memcmp(d.NetCommon.HostName, r.HostName, 64), 0);
        QCOMPARE(d.NetCommon.HttpPort, 80);
        QCOMPARE(d.NetCommon.TCPPort, 34567);
        QCOMPARE(d.NetCommon.ExtraParams[5], 105);
        QCOMPARE(d.NetCommon.ExtraFlag, uint8_t(3));
        QCOMPARE(memcmp(d.NetCommon.Gateway, gw, 4), 0);
        QCOMPARE(QByteArray(d.NetCommon.Mac), QByteArray("00:12:34:56:78:9a"));
        QCOMPARE(QByteArray(d.DeviceInfo.SoftwareVersion), QByteArray("V4.02.R11"));
        // The first three BuildTime values are year, month and day, printed zero-padded as
        // 2015-03-07.
        QCOMPARE(BuildDateText(d.DeviceInfo.BuildTime), QString("2015-03-07"));
        QCOMPARE(d.bPatch, uint8_t(0));
        QCOMPARE(d.szProgramPath[0], '\0');

        // Everything the conversion does not fill stays zero.
        const auto zero = [](const void *p, size_t n) {
            return std::all_of(static_cast<const uint8_t *>(p), static_cast<const uint8_t *>(p) + n,
                               [](uint8_t b) { return b == 0; });
        };
        // The length runs from UserName to the end of the struct, so this checks every field
        // declared after UserName.
        QVERIFY(zero(&d.NetCommon.UserName, sizeof(NET_COMMON_CONFIG) - offsetof(NET_COMMON_CONFIG, UserName)));
        QVERIFY(zero(d.DeviceInfo.reserved64, sizeof d.DeviceInfo.reserved64));
        QVERIFY(zero(d.DeviceInfo.SerialNo, sizeof(DEVICE_INFO_BLOCK) - offsetof(DEVICE_INFO_BLOCK, SerialNo)));
        QVERIFY(zero(d.reserved1605, sizeof d.reserved1605));
    }

    // A set serial number takes precedence over the MAC for the cloud ID.
    void serialNumberIsTheCloudId()
    {
        SDK_CONFIG_NET_COMMON_V2 r{};
        copyField(r.Mac, "00:12:34:56:78:9a");
        copyField(r.SerialNo, "abc123");
        QCOMPARE(QByteArray(DevInfoFromSearchRecord(r, 0).szCloudID), QByteArray("abc123"));
        // A serial number filling all 32 bytes without a terminator.
        memset(r.SerialNo, 'S', sizeof r.SerialNo);
        // A 32-character result means the copy was bounded by the field's size and szCloudID was
        // still terminated after it.
        QCOMPARE(QByteArray(DevInfoFromSearchRecord(r, 0).szCloudID), QByteArray(32, 'S'));
    }

    // copyField keeps at most size−1 characters. The 21-character text in a 12-byte field leaves
    // "a-very-long", 11 characters plus the terminator.
    void textFieldsStayTerminated()
    {
        char field[12];
        memset(field, 'x', sizeof field);
        copyField(field, "a-very-long-user-name");
        QCOMPARE(QByteArray(field), QByteArray("a-very-long"));
        copyField(field, QByteArray("ab"));
        QCOMPARE(field[11], '\0');
        QCOMPARE(QByteArray(field), QByteArray("ab"));
        char unterminated[4] = {'w', 'x', 'y', 'z'};
        // fieldText reads at most the array's size, so four characters with no terminator give
        // "wxyz".
        QCOMPARE(fieldText(unterminated), QByteArray("wxyz"));

        const int32_t odd[8] = {999, 12, 31, 0, 0, 0, 0, 0};
        // The year is padded to four digits, so 999 prints as 0999.
        QCOMPARE(BuildDateText(odd), QString("0999-12-31"));
    }

    // The types are looked up by name after registration. The size checks tie the registered types
    // to the expected layouts.
    void metaTypeCopies()
    {
        registerDevInfoMetaType();
        registerSearchRecordMetaType();
        const QMetaType devInfo = QMetaType::fromName("DEV_INFO");
        const QMetaType search = QMetaType::fromName("SDK_CONFIG_NET_COMMON_V2");
        QVERIFY(devInfo.isValid());
        QVERIFY(search.isValid());
        QCOMPARE(devInfo.sizeOf(), 1620);
        QCOMPARE(search.sizeOf(), 560);

        DEV_INFO source;
        for (size_t i = 0; i < sizeof source; ++i)
            reinterpret_cast<uint8_t *>(&source)[i] = uint8_t(i * 7 + 1);
        void *copy = devInfo.create(&source);
        QCOMPARE(memcmp(copy, &source, sizeof source), 0);
        devInfo.destroy(copy);

        // create() without a source must give all-zero bytes.
        void *fresh = search.create();
        const auto *bytes = static_cast<const uint8_t *>(fresh);
        QVERIFY(std::all_of(bytes, bytes + 560, [](uint8_t b) { return b == 0; }));
        search.destroy(fresh);
    }

    void cliPrintsCloudId()
    {
        // The CLI's output must equal the "above 48 bits" row plus a newline. Without the MAC
        // argument it must exit non-zero.
        ProcessRun cli = runProcess(quillmarkCli(), {"cloudid", "ff:ff:ff:ff:ff:ff"});
        QVERIFY(cli.finished);
        QCOMPARE(cli.exitCode, 0);
        QCOMPARE(cli.out, QByteArray("23d90250629f4c95\n"));

        cli = runProcess(quillmarkCli(), {"cloudid"});
        QVERIFY(cli.finished);
        QVERIFY(cli.exitCode != 0);
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
