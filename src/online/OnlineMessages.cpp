/*
 * Maps result codes and download progress to translated device-panel texts, all looked up in the
 * LeftWidget context so one translation file serves them.
 */
#include "online/OnlineMessages.h"

#include <QCoreApplication>

namespace {

QString panelText(const char *source)
{
    return QCoreApplication::translate("LeftWidget", source);
}

}   // namespace

QString onlineResultText(int code)
{
    // Indexed by code, so slot 0 is never read. QT_TRANSLATE_NOOP only marks each text for the
    // translation tools; panelText translates it when called.
    static const char *const kTexts[] = {
        nullptr,
        QT_TRANSLATE_NOOP("LeftWidget", "Newest"),
        QT_TRANSLATE_NOOP("LeftWidget", "Timeout"),
        QT_TRANSLATE_NOOP("LeftWidget", "NetworkError"),
        QT_TRANSLATE_NOOP("LeftWidget", "ServerError"),
        QT_TRANSLATE_NOOP("LeftWidget", "ServerUNAvailable"),
        QT_TRANSLATE_NOOP("LeftWidget", "ParamError"),
        QT_TRANSLATE_NOOP("LeftWidget", "NotFound"),
    };
    if (code >= 1 && code <= 7)
        return panelText(kTexts[code]);
    return panelText(QT_TRANSLATE_NOOP("LeftWidget", "UnKnown"));
}

QString downloadResultText(int code)
{
    if (code == 0)
        return panelText(QT_TRANSLATE_NOOP("LeftWidget", "DownLoadSuccess"));
    return onlineResultText(code);
}

QString downloadProgressText(int percent)
{
    if (percent < 0)
        return panelText(QT_TRANSLATE_NOOP("LeftWidget", "Download the program fails"));
    // For 40 this gives the translated DownProcess text, a space, then 40.
    return QStringLiteral("%1 %2").arg(panelText(QT_TRANSLATE_NOOP("LeftWidget", "DownProcess"))).arg(percent);
}

QString onlineText(const char *source)
{
    return panelText(source);
}
