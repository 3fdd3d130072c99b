// Every text the shell's code passes through tr(), as lupdate extracts it, has a finished
// translation in each language's .ts files.
#include <QDir>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {
struct Message {
    QString translation;
    bool finished = false;
};
using Catalogue = QHash<QString, Message>; // "context|source" -> translation

Catalogue readTs(const QString &path)
{
    Catalogue catalogue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return catalogue;
    QXmlStreamReader xml(&file);
    QString context, source;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            if (xml.isEndElement() && xml.name() == QLatin1String("message"))
                catalogue.insert(context + '|' + source, message);
            continue;
        }
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            source.clear();
            message = Message();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const QString type = xml.attributes().value("type").toString();
            message.finished = type.isEmpty();
            message.translation = xml.readElementText();
        }
    }
    return catalogue;
}
} // namespace

class TestShellTranslations : public QObject {
    Q_OBJECT
private slots:
    void everyShellTextIsTranslated_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("Simplified Chinese") << "zh_CN";
        QTest::newRow("Russian") << "ru";
        QTest::newRow("Traditional Chinese") << "zh_TW";
    }

    void everyShellTextIsTranslated()
    {
        QFETCH(QString, language);
        const QString source = qEnvironmentVariable("QUILLMARK_SOURCE_DIR");
        QTemporaryDir dir;
        const QString extracted = dir.filePath("extracted.ts");
        QProcess lupdate;
        lupdate.start(QStringLiteral(LUPDATE_PATH),
                      {"-silent", "-locations", "none", source + "/src/app", source + "/src/ui",
                       "-ts", extracted});
        QVERIFY(lupdate.waitForFinished(60000));
        QCOMPARE(lupdate.exitCode(), 0);
        const Catalogue texts = readTs(extracted);
        QVERIFY(texts.size() >= 5);

        Catalogue translations;
        const QDir folder(source + "/translations/" + language);
        for (const QString &ts : folder.entryList({"*.ts"}, QDir::Files))
            translations.insert(readTs(folder.filePath(ts)));

        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            const Message message = translations.value(it.key());
            QVERIFY2(message.finished && !message.translation.isEmpty(), qPrintable(it.key()));
        }
    }
};

QTEST_GUILESS_MAIN(TestShellTranslations)
#include "tst_translations.moc"
