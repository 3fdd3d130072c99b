/*
 * Turns the upgrade's source texts and device error codes into texts translated in the
 * "LeftWidget" context, and builds the status column's texts that carry a percentage or a code.
 * Each builder translates its leading text first and then fills a fixed pattern with QString::arg,
 * so the separators and the numbers stay untranslated.
 */
#include "upgrade/UpgradeMessages.h"

#include <QCoreApplication>

QString upgradeText(const char *source)
{
    return QCoreApplication::translate("LeftWidget", source);
}

QString upgradeErrorText(int code)
{
    const char *source = nullptr;
    // QT_TRANSLATE_NOOP only marks each source for extraction; the translation itself happens
    // once, in upgradeText below. Any code outside -11804 to -11811 falls to the default text.
    switch (code) {
    case -11804: source = QT_TRANSLATE_NOOP("LeftWidget", "No enough memory"); break;
    case -11805: source = QT_TRANSLATE_NOOP("LeftWidget", "Invaild upgrade packet"); break;
    case -11806: source = QT_TRANSLATE_NOOP("LeftWidget", "Some part upgrade fail"); break;
    case -11807: source = QT_TRANSLATE_NOOP("LeftWidget", "Invalid hardware"); break;
    case -11808: source = QT_TRANSLATE_NOOP("LeftWidget", "Invalid vendor"); break;
    case -11809: source = QT_TRANSLATE_NOOP("LeftWidget", "Invalid compalible"); break;
    case -11810: source = QT_TRANSLATE_NOOP("LeftWidget", "Invalid version"); break;
    case -11811: source = QT_TRANSLATE_NOOP("LeftWidget", "Invalid wifi drive"); break;
    default: source = QT_TRANSLATE_NOOP("LeftWidget", "Unknow error"); break;
    }
    return upgradeText(source);
}

QString sendProgressText(int percent)
{
    // With no translation loaded, 40 gives "Send Progress: 40": the pattern's space follows the
    // text's own colon.
    return QStringLiteral("%1 %2").arg(upgradeText(kSendProgressText)).arg(percent);
}

QString upgradeProgressText(int percent)
{
    return QStringLiteral("%1 %2").arg(upgradeText(kUpgradeProgressText)).arg(percent);
}

QString withCode(const char *source, int code)
{
    // withCode(kUpgradeFailedText, 7) gives "Upgrade Failed,7"; withErrorCode would give "Upgrade
    // Failed,ErrorCode:7".
    return QStringLiteral("%1,%2").arg(upgradeText(source)).arg(code);
}

QString withErrorCode(const char *source, int code)
{
    return QStringLiteral("%1,ErrorCode:%2").arg(upgradeText(source)).arg(code);
}

QString withSpacedCode(const char *source, int code)
{
    return QStringLiteral("%1 %2").arg(upgradeText(source)).arg(code);
}
