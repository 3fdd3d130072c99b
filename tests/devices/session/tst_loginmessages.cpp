// The text shown for every log-in error code, letter for letter, in the table's and the log-in
// dialog's wording, and its translation in each language in every class that shows it: the
// device panel, the log-in dialog and the network panel.
#include "devices/sdk/DeviceSdk.h"
#include "devices/session/LoginMessages.h"

#include <QTranslator>
#include <QtTest>
#include <climits>

namespace {

// Pairs a translation context with the wording that context shows; the translation test checks
// every code under each pair in SHOWN_BY.
struct Shown {
    const char *context;
    LoginTextStyle style;
};
// The network panel uses the table wording, like the device panel; only the log-in dialog uses the
// dialog style, which for -11305 and -11307 adds a trailing full stop.
const Shown SHOWN_BY[] = {{"LeftWidget", LoginTextStyle::Table},
                          {"NetParamWidget", LoginTextStyle::Table},
                          {"LoginDlg", LoginTextStyle::Dialog}};

// The codes the translation test walks. 1 and -11306 are also among the fallback rows of the first
// test, so the translations of the "Unknow Error" text get checked as well.
const int ALL_CODES[] = {SDK_NETWORK_ERROR, SDK_SYSTEM_BUSY, SDK_TIMEOUT,
                         SDK_LOGIN_BAD_PASSWORD, SDK_LOGIN_NO_USER, SDK_LOGIN_USER_LOCKED,
                         SDK_LOGIN_BLACKLISTED, SDK_LOGIN_ALREADY, SDK_LOGIN_NO_DEVICE,
                         SDK_LOGIN_KEY_CHANGED, 1, SDK_ERR_GENERIC,
                         -11306};

}   // namespace

// Two data-driven tests. One pins each code's source text in both styles and checks that
// loginErrorText returns that source when no translator is installed. The other loads each
// catalogue and requires a non-empty text that differs from its source, for every code in every
// context.
class TestLoginMessages : public QObject {
    Q_OBJECT
private slots:
    // One row per known code with its exact table and dialog wording. The two wordings match
    // except for -11305 and -11307, where the dialog form ends with a full stop.
    void everyCodeHasItsText_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("dialog");
        // Each row is named after its code in decimal, so a failing row names the code.
        QTest::newRow("0") << 0 << "Network is error"
                           << "Network is error";
        QTest::newRow("7") << 7 << "System is busying"
                           << "System is busying";
        QTest::newRow("-10005") << -10005 << "Login timeout"
                                << "Login timeout";
        QTest::newRow("-11301") << -11301 << "Password is error"
                                << "Password is error";
        QTest::newRow("-11302") << -11302 << "The user is not existed"
                                << "The user is not existed";
        QTest::newRow("-11330") << -11330 << "The device's key has changed"
                                << "The device's key has changed";
        QTest::newRow("-11303") << -11303 << "The user is locked"
                                << "The user is locked";
        QTest::newRow("-11304") << -11304 << "The user is in blacklist"
                                << "The user is in blacklist";
        QTest::newRow("-11305") << -11305 << "The user has logined"
                                << "The user has logined.";
        QTest::newRow("-11307") << -11307 << "Cann't find the device"
                                << "Cann't find the device.";
        // Any other code, neighbours of the known ones included.
        for (int other : {1, -1, -2, 6, 8, -10004, -10006, -11300, -11306, -11308, -11401,
                          INT_MAX, INT_MIN})
            QTest::newRow(qPrintable(QString::number(other)))
                << other << "Unknow Error"
                << "Unknow Error";
    }

    // The same code is checked through both the raw source and the translated text, so a change to
    // either has to agree with this table.
    void everyCodeHasItsText()
    {
        QFETCH(int, code);
        QFETCH(QString, table);
        QFETCH(QString, dialog);
        // loginErrorSource returns Latin-1 bytes. Called with no style argument, it must give the
        // table wording.
        QCOMPARE(QString::fromLatin1(loginErrorSource(code)), table);
        QCOMPARE(QString::fromLatin1(loginErrorSource(code, LoginTextStyle::Dialog)), dialog);
        // Without a translator the texts are the sources, whoever shows them.
        QCOMPARE(loginErrorText(code), table);
        // With no translator installed, neither the context nor the style changes the result
        // beyond choosing the table or dialog source.
        QCOMPARE(loginErrorText(code, "NetParamWidget"), table);
        QCOMPARE(loginErrorText(code, "LoginDlg", LoginTextStyle::Dialog), dialog);
    }

    // Each row names a catalogue file, looked up under QUILLMARK_BIN/language.
    void everyTextIsTranslatedWhereverItIsShown_data()
    {
        QTest::addColumn<QString>("qm");
        QTest::newRow("Simplified Chinese") << "tolvane_zh.qm";
        QTest::newRow("Russian") << "Russian.qm";
        QTest::newRow("Traditional Chinese") << "TradChinese.qm";
    }

    // Gathers every untranslated pair, as "context: source", before the verdict, so one failing
    // run lists all of them instead of stopping at the first.
    void everyTextIsTranslatedWhereverItIsShown()
    {
        QFETCH(QString, qm);
        QTranslator translator;
        // The load fails when QUILLMARK_BIN is unset or the file is missing, and the row then
        // fails before anything is installed.
        QVERIFY(translator.load(qEnvironmentVariable("QUILLMARK_BIN") + "/language/" + qm));
        QCoreApplication::installTranslator(&translator);
        QStringList untranslated;
        for (const Shown &shown : SHOWN_BY) {
            for (int code : ALL_CODES) {
                const QString source = QString::fromLatin1(loginErrorSource(code, shown.style));
                const QString text = loginErrorText(code, shown.context, shown.style);
                // An empty result counts as untranslated, just like a result equal to its source.
                if (text.isEmpty() || text == source)
                    untranslated << QStringLiteral("%1: %2").arg(shown.context, source);
            }
        }
        // Removed before the verdict, because QVERIFY2 returns on failure and would otherwise
        // leave this row's translator installed.
        QCoreApplication::removeTranslator(&translator);
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join("; ")));
    }
};

// No widgets are built, so a QCoreApplication is enough for installTranslator.
QTEST_GUILESS_MAIN(TestLoginMessages)
#include "tst_loginmessages.moc"
