// The upgrade status channel's messages read from raw bytes (parseUpgradeStatus, the block
// scanner and the reader that joins messages split over receives), the patch rule, and the
// texts the SDK's progress callback shows in a row.
#include "devices/DeviceRowCells.h"
#include "support/FakeDeviceTable.h"
#include "upgrade/PatchRule.h"
#include "upgrade/RowUpgradeTracker.h"
#include "upgrade/UpgradeMessages.h"
#include "upgrade/UpgradeStatusScan.h"
#include "upgrade/UpgradeWorker.h"

#include <QTest>
#include <cstring>

namespace {

// Builds a status header of kStatusHeaderSize zero bytes. Byte 0 is 0xFF, the marker the scanner
// searches for, and byte 1 is 1. The message id goes little-endian in bytes 14–15 and the payload
// length as a little-endian 32-bit value in bytes 16–19.
QByteArray header(int id, int32_t length)
{
    QByteArray h(kStatusHeaderSize, '\0');
    h[0] = char(0xFF);
    h[1] = 1;
    h[14] = char(id & 0xFF);
    h[15] = char(id >> 8);
    for (int i = 0; i < 4; ++i)
        h[16 + i] = char(uint32_t(length) >> (8 * i));
    return h;
}

// A header announcing exactly the JSON's size, followed by the JSON with no terminator. By default
// it carries the upgrade status id.
QByteArray message(const QByteArray &json, int id = kUpgradeStatusMessage)
{
    return header(id, int32_t(json.size())) + json;
}

// A whole upgrade-status message with the given Ret; passing another type makes a message the
// scanner has to pass over.
QByteArray status(int ret, const QByteArray &type = "UpgradeProcess")
{
    return message("{\"Name\":\"OPSystemUpgrade\",\"Type\":\"" + type + "\",\"Ret\":" + QByteArray::number(ret) + "}");
}

// Flattens a StatusScan into one string so that a single QCOMPARE shows progress, finalStatus and
// consumed together. For example, progress {40,60}, final 0 and consumed 84 give "progress [40,60]
// final 0 consumed 84".
QString describe(const StatusScan &scan)
{
    QStringList parts;
    for (int p : scan.progress)
        parts << QString::number(p);
    return QStringLiteral("progress [%1] final %2 consumed %3")
        .arg(parts.join(','))
        .arg(scan.finalStatus)
        .arg(scan.consumed);
}

}   // namespace

// Data-driven Qt Test slots: each _data slot fills rows, and the slot of the same name without
// _data runs once per row with QFETCH.
class TestUpgradeStatus : public QObject {
    Q_OBJECT
private slots:
    // parseUpgradeStatus returns Ret only when Name is exactly OPSystemUpgrade (case counts), Type
    // is UpgradeProcess and Ret is a JSON integer that fits an int. Every other input, including
    // malformed, empty or cut-short text, gives -1.
    void parsesStatusText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("ret");
        QTest::newRow("progress") << QByteArray(R"({"Name":"OPSystemUpgrade","Type":"UpgradeProcess","Ret":40})") << 40;
        QTest::newRow("success") << QByteArray(R"({"Ret":515,"Type":"UpgradeProcess","Name":"OPSystemUpgrade"})") << 515;
        // The parser does not judge the value: 101 comes back as is, and only the scanner decides
        // that it changes nothing.
        QTest::newRow("other ret passes through") << QByteArray(R"({"Name":"OPSystemUpgrade","Type":"UpgradeProcess","Ret":101})") << 101;
        QTest::newRow("other type") << QByteArray(R"({"Name":"OPSystemUpgrade","Type":"UpgradeCheck","Ret":40})") << -1;
        QTest::newRow("name differs in case") << QByteArray(R"({"Name":"opsystemupgrade","Type":"UpgradeProcess","Ret":40})") << -1;
        QTest::newRow("ret missing") << QByteArray(R"({"Name":"OPSystemUpgrade","Type":"UpgradeProcess"})") << -1;
        QTest::newRow("ret a text") << QByteArray(R"({"Name":"OPSystemUpgrade","Type":"UpgradeProcess","Ret":"40"})") << -1;
        QTest::newRow("ret a fraction") << QByteArray(R"({"Name":"OPSystemUpgrade","Type":"UpgradeProcess","Ret":40.5})") << -1;
        // 4294967296 is 2^32, too large for an int, so it counts as invalid rather than being cut
        // down to some value.
        QTest::newRow("ret beyond int") << QByteArray(R"({"Name":"OPSystemUpgrade","Type":"UpgradeProcess","Ret":4294967296})") << -1;
        QTest::newRow("name a number") << QByteArray(R"({"Name":1,"Type":"UpgradeProcess","Ret":40})") << -1;
        QTest::newRow("an array") << QByteArray(R"([{"Name":"OPSystemUpgrade","Type":"UpgradeProcess","Ret":40}])") << -1;
        QTest::newRow("null") << QByteArray("null") << -1;
        QTest::newRow("not JSON") << QByteArray("Ret=40") << -1;
        QTest::newRow("cut short") << QByteArray("{\"Name\":\"OPSystemUpgrade\",\"Type\":\"Upgrade") << -1;
        QTest::newRow("empty") << QByteArray() << -1;
        // 100000 unclosed brackets must still come back as -1, however deep the nesting.
        QTest::newRow("nested deeper than any status") << QByteArray(100000, '[') << -1;
    }

    void parsesStatusText()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, ret);
        QCOMPARE(parseUpgradeStatus(text), ret);
    }

    // Expected strings use describe()'s form. consumed counts the bytes up to the end of the last
    // whole message or garbage dealt with, so an incomplete trailing message stays for the next
    // receive.
    void scansBlocks_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QString>("expected");
        const QByteArray two = status(40) + status(60);
        QTest::newRow("two messages in one block") << two
                                                   << QStringLiteral("progress [40,60] final 0 consumed %1").arg(two.size());
        // The 11 bytes hold no 0xFF, so the scanner skips them, 0xFE included, to the next marker
        // and counts them as consumed.
        const QByteArray junk = QByteArray("\x01\x02\xfe garbage", 11) + status(30);
        QTest::newRow("bytes before the first 0xFF, a 0xFE among them") << junk
                                                                        << QStringLiteral("progress [30] final 0 consumed %1").arg(junk.size());
        // Ret 515 ends the scan: its message is consumed, but the status(20) after it is neither
        // read nor counted in consumed.
        QTest::newRow("success stops the scan") << status(90) + status(515) + status(20)
                                                << QStringLiteral("progress [90] final 515 consumed %1").arg(status(90).size() + status(515).size());
        QTest::newRow("failure") << status(514) << QStringLiteral("progress [] final 514 consumed %1").arg(status(514).size());
        // The progress range includes both ends, 0 and 100.
        QTest::newRow("ret 0 and 100 are progress") << status(0) + status(100)
                                                    << QStringLiteral("progress [0,100] final 0 consumed %1").arg(status(0).size() + status(100).size());
        // 101 and -1 are neither progress nor a final status: both messages are consumed and leave
        // no trace.
        QTest::newRow("ret 101 and -1 change nothing") << status(101) + status(-1)
                                                       << QStringLiteral("progress [] final 0 consumed %1").arg(status(101).size() + status(-1).size());
        QTest::newRow("another type") << status(40, "Other") + status(50)
                                      << QStringLiteral("progress [50] final 0 consumed %1").arg(status(40, "Other").size() + status(50).size());
        // The message under id 1525 is skipped whole by its length, even though its JSON would
        // read as success.
        const QByteArray otherId = message(R"({"Name":"OPSystemUpgrade","Type":"UpgradeProcess","Ret":515})", 1525);
        QTest::newRow("another id is passed over") << otherId + status(70)
                                                   << QStringLiteral("progress [70] final 0 consumed %1").arg(otherId.size() + status(70).size());
        // A negative length is treated as garbage, not as a wait for more bytes, so the status(10)
        // behind it is still read.
        const QByteArray negative = header(kUpgradeStatusMessage, -10) + status(10);
        QTest::newRow("negative length is garbage") << negative
                                                    << QStringLiteral("progress [10] final 0 consumed %1").arg(negative.size());
        const QByteArray huge = header(kUpgradeStatusMessage, 0x7FFFFFFF) + status(11);
        const QByteArray lying = header(kUpgradeStatusMessage, 200) + status(12);
        // Announcing 200 bytes runs past the whole message that follows. Unlike the 60000 row,
        // that is taken as garbage, and the message behind it is read.
        QTest::newRow("length running past a whole message is garbage") << lying
                                                                        << QStringLiteral("progress [12] final 0 consumed %1").arg(lying.size());
        QTest::newRow("length beyond any message is garbage") << huge
                                                              << QStringLiteral("progress [11] final 0 consumed %1").arg(huge.size());
        // The 12 bytes are less than a whole header (the header reaches byte 19), so they stay
        // unconsumed for the next receive.
        QTest::newRow("header cut off") << status(5) + status(6).left(12)
                                        << QStringLiteral("progress [5] final 0 consumed %1").arg(status(5).size());
        QTest::newRow("payload cut off") << status(5) + status(6).left(30)
                                         << QStringLiteral("progress [5] final 0 consumed %1").arg(status(5).size());
        // consumed 0: nothing is thrown away while the announced payload could still arrive.
        QTest::newRow("announced length runs past the bytes") << header(kUpgradeStatusMessage, 60000) + QByteArray(100, 'x')
                                                              << QStringLiteral("progress [] final 0 consumed 0");
        QByteArray withNul = status(33);
        // The payload becomes ...33}\0junk}.
        withNul.insert(withNul.size() - 1, QByteArray("}\0junk", 6));   // ...33}\0junk}
        // Only the low length byte is rewritten, which is enough because this payload is under 256
        // bytes.
        withNul[16] = char(withNul.size() - kStatusHeaderSize);
        // The JSON is read only up to the NUL, so Ret 33 is still found and the trailing bytes are
        // not parsed.
        QTest::newRow("a NUL ends the payload's text") << withNul
                                                       << QStringLiteral("progress [33] final 0 consumed %1").arg(withNul.size());
        QTest::newRow("nothing") << QByteArray() << QStringLiteral("progress [] final 0 consumed 0");
    }

    void scansBlocks()
    {
        QFETCH(QByteArray, block);
        QFETCH(QString, expected);
        // A copy on the heap of exactly the block's size: reading past it trips AddressSanitizer.
        std::unique_ptr<char[]> exact(new char[size_t(block.size()) + 1]);
        // Only the block's bytes are copied, and the scanner is given that same length, so the
        // spare allocated byte lies outside its range.
        std::memcpy(exact.get(), block.constData(), size_t(block.size()));
        QCOMPARE(describe(scanUpgradeStatus(exact.get(), size_t(block.size()))), expected);
    }

    // The same stream cut at every byte: a message split over two receives is read whole, once.
    void joinsMessagesSplitOverReceives()
    {
        // Garbage too: a header announcing -1 (0xFF bytes), and one announcing more than follows.
        const QByteArray stream = QByteArray("\x07junk", 5) + status(20) + header(kUpgradeStatusMessage, -1)
                                + header(kUpgradeStatusMessage, 500) + status(40) + status(515);
        // cut runs from 0 up to the full size inclusive, so the splits include everything in one
        // feed and every split inside garbage, a header or a payload.
        for (int cut = 0; cut <= stream.size(); ++cut) {
            // A fresh reader for each cut, so no held-back bytes carry over between cuts.
            UpgradeStatusReader reader;
            StatusScan first = reader.feed(stream.constData(), size_t(cut));
            // Whatever the reader holds back after the first feed stays within one header plus
            // kMaxStatusPayload, even with the -1 and 500-byte headers in the stream.
            QVERIFY(reader.pending() <= size_t(kStatusHeaderSize + kMaxStatusPayload));
            StatusScan second = reader.feed(stream.constData() + cut, size_t(stream.size() - cut));
            std::vector<int> progress = first.progress;
            progress.insert(progress.end(), second.progress.begin(), second.progress.end());
            // Across both feeds, 20 and 40 each appear exactly once: no message is lost or doubled
            // at the cut, and neither garbage header adds a value.
            QCOMPARE(progress, (std::vector<int>{20, 40}));
            // 515 may land in either feed; a finalStatus of 0 stands for "none yet", as in the
            // describe rows.
            QCOMPARE(first.finalStatus == 0 ? second.finalStatus : first.finalStatus, 515);
        }
    }

    // needsPatch needs several things at once. The software version must be V2.20.R06 or later,
    // with an empty version failing. ModelName must contain the configured model, case-sensitive,
    // so XAB12Y matches AB12 but xab12y does not. The build date must equal the configured one,
    // and a patch file must be set.
    void patchRule_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("modelName");
        QTest::addColumn<QList<int>>("buildDate");
        QTest::addColumn<QString>("patchFile");
        QTest::addColumn<bool>("patched");
        const QList<int> date{2015, 3, 7};
        QTest::newRow("matches") << QByteArray("V2.20.R06.x") << QByteArray("XAB12Y") << date << "p.bin" << true;
        QTest::newRow("exactly V2.20.R06") << QByteArray("V2.20.R06") << QByteArray("AB12") << date << "p.bin" << true;
        QTest::newRow("V3.00") << QByteArray("V3.00") << QByteArray("AB12") << date << "p.bin" << true;
        QTest::newRow("V2.20.R05 skips the test") << QByteArray("V2.20.R05") << QByteArray("AB12") << date << "p.bin" << false;
        QTest::newRow("no version") << QByteArray() << QByteArray("AB12") << date << "p.bin" << false;
        QTest::newRow("model letter case") << QByteArray("V4.02") << QByteArray("xab12y") << date << "p.bin" << false;
        QTest::newRow("another date") << QByteArray("V4.02") << QByteArray("AB12") << QList<int>{2015, 3, 8} << "p.bin" << false;
        QTest::newRow("no patch file: no rule") << QByteArray("V4.02") << QByteArray("AB12") << date << "" << false;
        // Date fields at INT32_MAX must give false rather than wrapping round into a match.
        QTest::newRow("huge date fields") << QByteArray("V4.02") << QByteArray("AB12")
                                          << QList<int>{INT32_MAX, INT32_MAX, INT32_MAX} << "p.bin" << false;
    }

    void patchRule()
    {
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, modelName);
        QFETCH(QList<int>, buildDate);
        QFETCH(QString, patchFile);
        QFETCH(bool, patched);
        // info{} zeroes the whole block, so fields left empty stay empty after copyField.
        DEVICE_INFO_BLOCK info{};
        copyField(info.SoftwareVersion, version);
        copyField(info.ModelName, modelName);
        for (int i = 0; i < 3; ++i)
            info.BuildTime[i] = buildDate[i];
        // The configured date is year*10000 + month*100 + day, so {2015, 3, 7} matches 20150307
        // and {2015, 3, 8} does not.
        const PatchSettings settings{"AB12", 20150307, patchFile};
        QCOMPARE(needsPatch(info, settings), patched);
    }

    void patchFileIsAPlainName()
    {
        // A plain name gets joined as app dir, "Patch", then the name.
        QCOMPARE(patchProgramPath("/app", {"", 0, "fix.bin"}), QStringLiteral("/app/Patch/fix.bin"));
        // Empty, dot names, any path separator (forward or back) or an absolute path give an empty
        // result; QVERIFY2 prints the rejected name.
        for (const char *bad : {"", "..", ".", "../Config.ini", "sub/fix.bin", "..\\fix.bin", "/etc/passwd"})
            QVERIFY2(patchProgramPath("/app", {"", 0, QString::fromLatin1(bad)}).isEmpty(), bad);
    }

    void errorTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // The texts must match the user-facing strings character for character, spelling included.
        QTest::newRow("-11804") << -11804 << "No enough memory";
        QTest::newRow("-11805") << -11805 << "Invaild upgrade packet";
        QTest::newRow("-11806") << -11806 << "Some part upgrade fail";
        QTest::newRow("-11807") << -11807 << "Invalid hardware";
        QTest::newRow("-11808") << -11808 << "Invalid vendor";
        QTest::newRow("-11809") << -11809 << "Invalid compalible";
        QTest::newRow("-11810") << -11810 << "Invalid version";
        QTest::newRow("-11811") << -11811 << "Invalid wifi drive";
        // Any code outside -11804..-11811 gives "Unknow error", on both sides of the range.
        QTest::newRow("-3") << -3 << "Unknow error";
        QTest::newRow("-11812") << -11812 << "Unknow error";
    }

    void errorTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(upgradeErrorText(code), text);
    }

    // What one callback shows, by total and position (the SDK's handle 0: nothing to end).
    void callbackTexts_data()
    {
        // Columns: total and position are the callback's two values. patch sets the record's
        // bPatch and the tracker's patch flag, and the last three are the expected effects.
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("patch");
        QTest::addColumn<QString>("text");   // empty: nothing shown
        QTest::addColumn<bool>("stopped");   // the row's stop flag
        QTest::addColumn<bool>("woken");     // the row's event
        // With total > 0 the share is position*100/total, truncated: 500 of 2000 gives 25.
        QTest::newRow("send share") << 2000 << 500 << 0 << "Send Progress: 25" << false << false;
        // 29000000*100 is 2.9e9, above the int range, so the share is worked out wider:
        // 29000000/30000000 is 96.67, truncated to 96.
        QTest::newRow("send share without overflow") << 30000000 << 29000000 << 0 << "Send Progress: 96" << false << false;
        // With total 0 there is nothing to divide by, so nothing is shown and nothing changes.
        QTest::newRow("total 0 shows no share") << 0 << 10 << 0 << "" << false << false;
        // total -1 marks device-side progress: position is shown as the percent and the row's
        // event is set, but the stop flag is not.
        QTest::newRow("device progress") << -1 << 40 << 0 << "Upgrade Progress: 40" << false << true;
        // Position -1 means success, -2 failure and other negatives error codes. Each of these
        // raises the stop flag and sets the event.
        QTest::newRow("finished") << -1 << -1 << 0 << "Upgrade Success" << true << true;
        // On a patch row, success shows the upgrade-twice text instead of "Upgrade Success", even
        // with a positive total.
        QTest::newRow("finished the patch") << 1000 << -1 << 1 << "Special Firmware,Need Upgrade Twice" << true << true;
        QTest::newRow("failed") << -1 << -2 << 0 << "Upgrade Fail" << true << true;
        QTest::newRow("error code") << -1 << -11809 << 0 << "Invalid compalible" << true << true;
        QTest::newRow("unknown code") << -1 << -3 << 0 << "Unknow error" << true << true;
    }

    void callbackTexts()
    {
        QFETCH(int, total);
        QFETCH(int, position);
        QFETCH(int, patch);
        QFETCH(QString, text);
        QFETCH(bool, stopped);
        QFETCH(bool, woken);
        FakeDeviceTable rows;
        DEV_INFO record{};
        record.bPatch = uint8_t(patch);
        const int row = rows.addRow(record, true);
        auto job = std::make_shared<RowUpgradeTracker>(row, 0, patch == 1, rows, RowUpgradeTracker::Ended());
        job->startDecided();
        // The tracker goes in as the callback's last, user-data argument.
        UpgradeWorker::onUpgradeProgress(0, 0, total, position, job.get());
        // An empty expected text means the callback must not write to the table at all.
        QCOMPARE(rows.statusCalls(), text.isEmpty() ? QStringList() : QStringList{QStringLiteral("0,3:") + text});
        QCOMPARE(job->stopRaised(), stopped);
        QCOMPARE(job->wakeUpEvent().isSet(), woken);
        DEV_INFO after{};
        QVERIFY(rows.copyRowRecord(row, &after));
        // Success (position -1) clears the row record's bPatch; every other callback leaves it as
        // it was.
        QCOMPARE(int(after.bPatch), position == -1 ? 0 : patch);
    }

    // After an outcome no step shows any more; a later outcome still does.
    void outcomeIsNotOverwrittenBySteps()
    {
        FakeDeviceTable rows;
        const int row = rows.addRow(DEV_INFO{}, true);
        RowUpgradeTracker job(row, 0, false, rows, RowUpgradeTracker::Ended());
        job.show("Upgrade Progress: 80");
        // The same step text twice is written only once.
        job.show("Upgrade Progress: 80");
        job.showOutcome("Upgrade Success", UpgradeOutcome::Succeeded);
        // Once an outcome is shown, later steps, error steps included, are dropped.
        job.show("Upgrade Progress: 90");
        job.show("connect Failed: 111");
        // Repeating the same outcome writes nothing; a different outcome is written and replaces
        // the stored one.
        job.showOutcome("Upgrade Success", UpgradeOutcome::Succeeded);
        job.showOutcome("Upgrade Fail", UpgradeOutcome::Failed);
        QCOMPARE(rows.statusCalls(), (QStringList{"0,3:Upgrade Progress: 80", "0,3:Upgrade Success", "0,3:Upgrade Fail"}));
        QCOMPARE(job.outcome(), UpgradeOutcome::Failed);
    }
};

// Runs on QCoreApplication, because nothing here needs widgets.
QTEST_GUILESS_MAIN(TestUpgradeStatus)
#include "tst_upgradestatus.moc"
