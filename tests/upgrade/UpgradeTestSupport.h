#pragma once
// Helpers for the upgrade job tests: upgrade programs the simulator accepts, the texts a row
// showed, and the threads this process runs.
#include "devices/sdk/SdkTestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

// A firmware program for any simulated device (vendor "SkipCheck": no hardware check).
inline QString upgradeProgram(const QString &dir, int partBytes = 200 * 1024)
{
    return makeProgram(dir, "", "SkipCheck", partBytes);
}

// The texts shown in row's status column, in order, from "row,column:text" entries.
inline QStringList textsOfRow(const QStringList &statusCalls, int row)
{
    QStringList texts;
    const QString prefix = QStringLiteral("%1,3:").arg(row);
    for (const QString &call : statusCalls) {
        if (call.startsWith(prefix))
            texts << call.mid(prefix.size());
    }
    return texts;
}

// The percentages of the texts "<prefix> N", in order.
inline QList<int> percentsOf(const QStringList &texts, const QString &prefix)
{
    QList<int> percents;
    const QRegularExpression pattern(QStringLiteral("^%1 (\\d+)$").arg(QRegularExpression::escape(prefix)));
    for (const QString &text : texts) {
        const QRegularExpressionMatch match = pattern.match(text);
        if (match.hasMatch())
            percents << match.captured(1).toInt();
    }
    return percents;
}

// Why a row's texts are not a whole successful upgrade (log-in optional), or empty: "Start
// Upgrade", rising send shares up to 100, the device's rising progress, "Upgrade Success" last.
inline QString successProblem(const QStringList &texts, bool expectLogin)
{
    if (expectLogin && texts.value(0) != QLatin1String("Login Success"))
        return "no Login Success first: " + texts.join(" | ");
    if (!texts.contains(QStringLiteral("Start Upgrade")))
        return "no Start Upgrade: " + texts.join(" | ");
    const QList<int> sent = percentsOf(texts, "Send Progress:");
    const QList<int> burnt = percentsOf(texts, "Upgrade Progress:");
    if (sent.isEmpty() || sent.last() != 100 || !std::is_sorted(sent.begin(), sent.end()))
        return "send progress not rising to 100: " + texts.join(" | ");
    if (burnt.size() < 2 || !std::is_sorted(burnt.begin(), burnt.end()))
        return "device progress not rising: " + texts.join(" | ");
    if (texts.indexOf(QStringLiteral("Start Upgrade")) > texts.indexOf(QRegularExpression("Send Progress.*")))
        return "progress before the start: " + texts.join(" | ");
    if (texts.last() != QLatin1String("Upgrade Success"))
        return "does not end with Upgrade Success: " + texts.join(" | ");
    return QString();
}

// The threads of this process.
inline int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}
