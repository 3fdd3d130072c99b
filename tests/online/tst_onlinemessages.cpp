// Every text of the online upgrade, as lupdate extracts it from src/online, has a finished
// translation in each language's online.ts, and the compiled language files give it.
#include "online/OnlineMessages.h"
#include "support/ProcessRun.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// One translatable text from a .ts file; finished is true only when its translation element
// carries no type attribute.
struct Message {
    QString context;
    QString source;
    QString translation;
    bool finished = false;
};

// A file that cannot be opened yields an empty list, which the callers' checks then reject.
QList<Message> readTs(const QString &path)
{
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        // A message is appended at its end tag, after its source and translation children have
        // filled it in.
        if (xml.isEndElement() && xml.name() == QLatin1String("message"))
            messages.append(message);
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            // The name element sets the context for every message that follows until the next
            // name.
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // Reset at each message start, so fields from the previous message never carry over.
            message = Message();
            message.context = context;
        } else if (xml.name() == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            message.finished = xml.attributes().value("type").isEmpty();
            message.translation = xml.readElementText();
        }
    }
    return messages;
}

}   // namespace

class TestOnlineMessages : public QObject {
    Q_OBJECT
private slots:
    void everyTextIsTranslated_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("qm");
        QTest::newRow("Simplified Chinese") << "zh_CN"
                                            << "tolvane_zh.qm";
        QTest::newRow("Russian") << "ru"
                                 << "Russian.qm";
        QTest::newRow("Traditional Chinese") << "zh_TW"
                                             << "TradChinese.qm";
    }
    void everyTextIsTranslated()
    {
        QFETCH(QString, language);
        QFETCH(QString, qm);
        // Root of the source tree, from which lupdate extracts the texts and the online.ts files
        // are read.
        const QString source = qEnvironmentVariable("QUILLMARK_SOURCE_DIR");
        QTemporaryDir dir;
        const QString extracted = dir.filePath("extracted.ts");
        // Extracts straight from the sources into a temporary file, so the texts checked are those
        // in the current code, not those in a committed .ts file.
        const ProcessRun lupdate = runProcess(QStringLiteral(LUPDATE_PATH),
                                              {"-silent", "-locations", "none", source + "/src/online", "-ts", extracted});
        QVERIFY(lupdate.finished);
        QCOMPARE(lupdate.exitCode, 0);
        const QList<Message> texts = readTs(extracted);
        // Requiring at least 13 texts makes an empty or failed extraction fail the test rather
        // than pass vacuously.
        QVERIFY(texts.size() >= 13);

        const QList<Message> translated = readTs(source + "/translations/" + language + "/online.ts");
        QTranslator translator;
        QVERIFY(translator.load(qEnvironmentVariable("QUILLMARK_BIN") + "/language/" + qm));
        for (const Message &text : texts) {
            // Every online text must be in the LeftWidget context, because the lookup below uses
            // that context.
            QCOMPARE(text.context, QStringLiteral("LeftWidget"));
            const auto match = std::find_if(translated.begin(), translated.end(), [&](const Message &m) {
                return m.context == text.context && m.source == text.source;
            });
            // Each text needs a finished, non-empty entry with the same context and source in that
            // language's online.ts.
            QVERIFY2(match != translated.end() && match->finished && !match->translation.isEmpty(),
                     qPrintable(text.source));
            // The compiled .qm file must give the same translation as the .ts file, which catches
            // a .qm that was not rebuilt.
            QCOMPARE(translator.translate("LeftWidget", qPrintable(text.source)), match->translation);
        }
    }

    void textsUseTheInstalledLanguage()
    {
        QTranslator translator;
        QVERIFY(translator.load(qEnvironmentVariable("QUILLMARK_BIN") + "/language/Russian.qm"));
        // Once the translator is installed, the text functions return Russian; after it is
        // removed, they return the English source again.
        QCoreApplication::installTranslator(&translator);
        QCOMPARE(onlineResultText(3), QStringLiteral("Ошибка сети"));
        QCOMPARE(downloadProgressText(42), QStringLiteral("Загрузка 42"));
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(onlineResultText(3), QStringLiteral("NetworkError"));
    }
};

QTEST_GUILESS_MAIN(TestOnlineMessages)
#include "tst_onlinemessages.moc"
