#include "app/AppConfig.h"

#include <QTemporaryDir>
#include <QTest>

class TestAppConfig : public QObject {
    Q_OBJECT
private slots:
    void readsKeysAndDefaults()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Config.ini");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[themes]\nSolution=Russian\n[Patch]\nDate=20150307\n");
        file.close();
        qputenv("QUILLMARK_CONFIG", path.toUtf8());

        QCOMPARE(configFilePath(), path);
        QCOMPARE(configValue("themes/Solution", "").toString(), QString("Russian"));
        QCOMPARE(configValue("Patch/Date", 0).toInt(), 20150307);
        QCOMPARE(configValue("Patch/Model", "none").toString(), QString("none"));

        // Opened anew on every read: an edit is seen at once.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[Patch]\nModel=NVR\n");
        file.close();
        QCOMPARE(configValue("Patch/Model", "").toString(), QString("NVR"));
        QCOMPARE(configValue("themes/Solution", "").toString(), QString());
    }

    void missingFileGivesDefaults()
    {
        qputenv("QUILLMARK_CONFIG", "/nonexistent/Config.ini");
        QCOMPARE(configValue("themes/Solution", "").toString(), QString());
        QCOMPARE(configValue("Patch/Date", 0).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAppConfig)
#include "tst_appconfig.moc"
