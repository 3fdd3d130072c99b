// The device panel's and the log-in dialog's texts in the three languages: every text of their
// translation sources reaches the compiled language files, and the widgets show them.
#include "devices/gui/LeftWidget.h"
#include "maintenance/gui/LoginDlg.h"
#include "maintenance/LoginErrors.h"

#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

struct Language {
    const char *folder;
    const char *qm;
};
const Language LANGUAGES[] = {{"zh_CN", "tolvane_zh.qm"}, {"ru", "Russian.qm"},
                              {"zh_TW", "TradChinese.qm"}};

// (context, source) of every message in a .ts file.
QList<QPair<QString, QString>> messagesOf(const QString &path)
{
    QList<QPair<QString, QString>> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            messages.append({context, xml.readElementText()});
    }
    return messages;
}

} // namespace

class TestDeviceTexts : public QObject {
    Q_OBJECT
private slots:
    void everyTextIsTranslated_data()
    {
        QTest::addColumn<QString>("ts");
        QTest::addColumn<QString>("qm");
        for (const Language &language : LANGUAGES)
            for (const char *part : {"devices", "maintenance"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(language.folder, part)))
                    << QStringLiteral("%1/translations/%2/%3.ts")
                           .arg(qEnvironmentVariable("QUILLMARK_SOURCE_DIR"), language.folder, part)
                    << QStringLiteral("%1/language/%2")
                           .arg(qEnvironmentVariable("QUILLMARK_BIN"), language.qm);
    }
    void everyTextIsTranslated()
    {
        QFETCH(QString, ts);
        QFETCH(QString, qm);
        QTranslator translator;
        QVERIFY(translator.load(qm));
        const auto messages = messagesOf(ts);
        QVERIFY(messages.size() > 10);
        for (const auto &[context, source] : messages) {
            const QString text = translator.translate(qPrintable(context), qPrintable(source));
            QVERIFY2(!text.isEmpty(), qPrintable(context + ": " + source));
        }
    }

    void widgetsShowTheLanguage()
    {
        QTranslator translator;
        QVERIFY(translator.load(qEnvironmentVariable("QUILLMARK_BIN") + "/language/Russian.qm"));
        QCoreApplication::installTranslator(&translator);
        {
            LeftWidget panel;
            QCOMPARE(panel.findChild<QPushButton *>("SearchButton")->text(), QStringLiteral("Поиск"));
            QCOMPARE(panel.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("IP-адрес"));
            // Buttons whose feature is not built yet are off and say so.
            for (const char *name : {"BrowseButton", "UpgradeButton", "onLineUpgradeButton"}) {
                const QPushButton *button = panel.findChild<QPushButton *>(name);
                QVERIFY2(!button->isEnabled(), name);
                QCOMPARE(button->toolTip(), QStringLiteral("Эта функция пока недоступна."));
            }
            LoginDlg dialog;
            QCOMPARE(dialog.findChild<QPushButton *>("cancelButton")->text(), QStringLiteral("Отмена"));
            QCOMPARE(loginErrorText(-11307), QStringLiteral("Устройство не найдено"));
            QCOMPARE(loginErrorText(-11307, "LoginDlg", LoginTextStyle::Dialog),
                     QStringLiteral("Устройство не найдено."));
        }
        QCoreApplication::removeTranslator(&translator);
    }
};

QTEST_MAIN(TestDeviceTexts)
#include "tst_devicetexts.moc"
