// Every text each subsystem's code passes through Qt translation, as lupdate extracts it from
// src/<subsystem>/ (core, gui/ and forms), has a finished translation in each language's .ts
// files, and the compiled language file gives it.
#include "devices/session/LoginMessages.h"
#include "support/ProcessRun.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

namespace {

struct Language {
    const char *name;
    const char *folder;
    const char *qm;
};
const Language LANGUAGES[] = {{"Simplified Chinese", "zh_CN", "tolvane_zh.qm"},
                              {"Russian", "ru", "Russian.qm"},
                              {"Traditional Chinese", "zh_TW", "TradChinese.qm"}};

// Every subsystem under src/ with the least number of texts lupdate must find there (a guard
// against an extraction that silently finds nothing).
struct Subsystem {
    const char *folder;
    int minimumTexts;
};
const Subsystem SUBSYSTEMS[] = {{"base", 5}, {"app", 0}, {"widgets", 3}, {"ui", 5}, {"devices", 20}, {"maintenance", 30}, {"network", 30}, {"upgrade", 30}, {"online", 0}};

struct Message {
    QString context;
    QString source;
    QString translation;
    bool finished = false;
};
using Catalogue = QHash<QString, Message>;   // "context|source" -> message

Catalogue readTs(const QString &path)
{
    Catalogue catalogue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return catalogue;
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            if (xml.isEndElement() && xml.name() == QLatin1String("message"))
                catalogue.insert(context + '|' + message.source, message);
            continue;
        }
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            message = Message();
            message.context = context;
        } else if (xml.name() == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            message.finished = xml.attributes().value("type").isEmpty();
            message.translation = xml.readElementText();
        }
    }
    return catalogue;
}

// Runs lupdate over src/<subsystem> and reads what it extracted.
bool extractTexts(const QString &subsystem, const QTemporaryDir &dir, Catalogue *texts, QByteArray *error)
{
    const QString extracted = dir.filePath(subsystem + ".ts");
    const ProcessRun lupdate = runProcess(QStringLiteral(LUPDATE_PATH),
                                          {"-silent", "-locations", "none",
                                           qEnvironmentVariable("QUILLMARK_SOURCE_DIR") + "/src/"
                                               + subsystem,
                                           "-ts", extracted});
    *error = lupdate.err;
    *texts = readTs(extracted);
    return lupdate.succeeded();
}

}   // namespace

class TestTranslations : public QObject {
    Q_OBJECT
private slots:
    void everyTextIsTranslated_data()
    {
        QTest::addColumn<QString>("subsystem");
        QTest::addColumn<int>("minimumTexts");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("qm");
        for (const Subsystem &subsystem : SUBSYSTEMS)
            for (const Language &language : LANGUAGES)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(subsystem.folder, language.name)))
                    << subsystem.folder << subsystem.minimumTexts << language.folder << language.qm;
    }

    void everyTextIsTranslated()
    {
        QFETCH(QString, subsystem);
        QFETCH(int, minimumTexts);
        QFETCH(QString, language);
        QFETCH(QString, qm);
        const QString source = qEnvironmentVariable("QUILLMARK_SOURCE_DIR");
        QTemporaryDir dir;
        Catalogue texts;
        QByteArray error;
        QVERIFY2(extractTexts(subsystem, dir, &texts, &error), error.constData());
        QVERIFY2(texts.size() >= minimumTexts, qPrintable(QString::number(texts.size())));

        Catalogue translations;
        const QDir folder(source + "/translations/" + language);
        for (const QString &ts : folder.entryList({"*.ts"}, QDir::Files))
            translations.insert(readTs(folder.filePath(ts)));
        QTranslator compiled;
        QVERIFY(compiled.load(qEnvironmentVariable("QUILLMARK_BIN") + "/language/" + qm));

        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            const Message message = translations.value(it.key());
            QVERIFY2(message.finished && !message.translation.isEmpty(), qPrintable(it.key()));
            QCOMPARE(compiled.translate(qPrintable(it->context), qPrintable(it->source)),
                     message.translation);
        }
    }

    // The log-in error texts come from a table of codes rather than from tr() calls; they must
    // still be among the texts extracted above, or nothing would check their translations.
    // (test_loginmessages checks them in every context that shows them.)
    void loginErrorTextsAreExtracted()
    {
        QTemporaryDir dir;
        Catalogue texts;
        QByteArray error;
        QVERIFY2(extractTexts("devices", dir, &texts, &error), error.constData());
        const int codes[] = {0, 7, -10005, -11301, -11302, -11303, -11304, -11305, -11307, 1};
        for (int code : codes) {
            const QString table = QStringLiteral("LeftWidget|") + loginErrorSource(code);
            QVERIFY2(texts.contains(table), qPrintable(table));
            const QString dialogText = loginErrorSource(code, LoginTextStyle::Dialog);
            if (dialogText != loginErrorSource(code))
                QVERIFY2(texts.contains("LoginDlg|" + dialogText), qPrintable(dialogText));
        }
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
