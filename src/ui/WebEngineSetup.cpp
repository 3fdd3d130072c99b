#include "ui/WebEngineSetup.h"

#include "ui/WebTitleBar.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QString>
#include <QStringList>

#include <unistd.h>

namespace {

// One renderer inside the program's own process: the page is a local file of the program, and a
// process tree of helpers (zygotes, renderer) would more than double the program's memory.
// "--log-level=3": the engine's own log lines (a proxy resolver it lacks in this mode, for one)
// mean nothing to an installer; the program says on standard error what matters.
const char kLeanFlags[] = "--single-process --no-proxy-server --disable-gpu --log-level=3";

void setDefault(const char *name, const QByteArray &value)
{
    if (!qEnvironmentVariableIsSet(name))
        qputenv(name, value);
}

QStringList engineFlags()
{
    QStringList flags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (QCoreApplication::instance())
        flags += QCoreApplication::arguments().mid(1);
    return flags;
}

bool helperProgramFound()
{
    const QString named = qEnvironmentVariable("QTWEBENGINE_PROCESS_PATH");
    if (!named.isEmpty())
        return QFileInfo(named).isExecutable();
    const QString name = QStringLiteral("/QtWebEngineProcess");
    for (const QString &folder : {QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath),
                                  QCoreApplication::applicationDirPath()})
        if (QFileInfo(folder + name).isExecutable())
            return true;
    return false;
}

}   // namespace

void prepareWebEngine()
{
    setDefault("QTWEBENGINE_CHROMIUM_FLAGS", kLeanFlags);
    setDefault("QT_QUICK_BACKEND", "software");
    setDefault("QT_XCB_GL_INTEGRATION", "none");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

QString webEngineUnavailableReason()
{
    const QStringList flags = engineFlags();
    const bool sandboxOff = qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX") == QLatin1String("1")
                         || flags.contains(QLatin1String("--no-sandbox"))
                         || flags.contains(QLatin1String("--single-process"));
    // The engine, loaded after the application object, needs the context that object made
    // because prepareWebEngine() came first; without it the engine would end the program.
    if (QCoreApplication::instance() && !QOpenGLContext::globalShareContext())
        return QStringLiteral("the web title bar is off: the web engine was not prepared before "
                              "the program's start (no shared OpenGL context)");
    if (geteuid() == 0 && !sandboxOff)
        return QStringLiteral("the web title bar is off: the web engine does not run as root with its "
                              "sandbox on (set QTWEBENGINE_DISABLE_SANDBOX=1, or run as another user)");
    if (!helperProgramFound())
        return QStringLiteral("the web title bar is off: the web engine's helper program "
                              "QtWebEngineProcess was not found (QTWEBENGINE_PROCESS_PATH names it)");
    return QString();
}

WebTitleBarFactory *webTitleBarFactory(QString *why)
{
    // Never unloaded: views made by the library may live until the program ends.
    static QPluginLoader *loader = nullptr;
    if (!loader)
        loader = new QPluginLoader(QString::fromLatin1(kWebTitleBarLibrary));
    QObject *root = loader->instance();
    auto *factory = qobject_cast<WebTitleBarFactory *>(root);
    if (!factory && why) {
        *why = QStringLiteral("the web title bar is off: its library %1 could not be loaded (%2)")
                   .arg(QString::fromLatin1(kWebTitleBarLibrary),
                        root ? QStringLiteral("it is not the web title bar") : loader->errorString());
    }
    return factory;
}
