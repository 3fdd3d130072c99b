// The device panel and the log-in dialog show the language loaded (that every text has its
// translations is test_translations' work).
#include "devices/session/LoginMessages.h"
#include "maintenance/gui/LoginDlg.h"
#include "online/OnlineMessages.h"
#include "ui/LeftWidget.h"
#include "upgrade/UpgradeMessages.h"

#include <QPushButton>
#include <QStandardItemModel>
#include <QTranslator>
#include <QtTest>

// With the Russian catalogue installed, builds the device panel and the log-in dialog and checks
// sample texts from each. It also checks the free functions that give upgrade, send-progress,
// online and log-in messages.
class TestDeviceTexts : public QObject {
    Q_OBJECT
private slots:
    void widgetsShowTheLanguage()
    {
        QTranslator translator;
        QVERIFY(translator.load(qEnvironmentVariable("QUILLMARK_BIN") + "/language/Russian.qm"));
        QCoreApplication::installTranslator(&translator);
        {
            LeftWidget panel;
            QCOMPARE(panel.findChild<QPushButton *>("SearchButton")->text(), QStringLiteral("Поиск"));
            QCOMPARE(panel.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("IP-адрес"));
            for (const char *name : {"BrowseButton", "UpgradeButton", "onLineUpgradeButton"}) {
                const QPushButton *button = panel.findChild<QPushButton *>(name);
                // Each of the three buttons must be enabled and have an empty tooltip; the
                // button's name becomes the failure message.
                QVERIFY2(button->isEnabled() && button->toolTip().isEmpty(), name);
            }
            QCOMPARE(upgradeErrorText(-11807), QStringLiteral("Неподходящее оборудование"));
            QCOMPARE(sendProgressText(40), QStringLiteral("Передача: 40"));
            QCOMPARE(onlineResultText(1), QStringLiteral("Установлена последняя версия"));
            LoginDlg dialog;
            QCOMPARE(dialog.findChild<QPushButton *>("cancelButton")->text(), QStringLiteral("Отмена"));
            // The default context and style give the table wording with no full stop; the log-in
            // dialog's style gives the form ending in a full stop.
            QCOMPARE(loginErrorText(-11307), QStringLiteral("Устройство не найдено"));
            QCOMPARE(loginErrorText(-11307, "LoginDlg", LoginTextStyle::Dialog),
                     QStringLiteral("Устройство не найдено."));
        }
        QCoreApplication::removeTranslator(&translator);
    }
};

// QTEST_MAIN, because these tests build widgets.
QTEST_MAIN(TestDeviceTexts)
#include "tst_devicetexts.moc"
