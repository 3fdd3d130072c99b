/*
 * Computes warning marks for search answers and the texts that show them. answerMarks judges one
 * answer alone: its source against its announced address, and its address against the one
 * KnownDevices pins for its MAC. searchMarks runs answerMarks over a whole search and adds the
 * MAC-conflict mark by counting answers per canonical MAC. searchMarkText and
 * searchMarkExplanation turn the bits, and the addresses kept in SearchMarks, into translated
 * words, so an explanation needs the SearchMarks that answerMarks filled.
 */
#include "devices/search/SearchMarks.h"

#include "base/Ipv4Address.h"
#include "base/LocalText.h"
#include "base/MacAddress.h"
#include "devices/sdk/KnownDevices.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstring>
#include <unordered_map>

namespace {

// The canonical form from macKey is empty when the MAC text gives none, and an empty MAC never
// takes part in a conflict.
QString macOf(const SDK_CONFIG_NET_COMMON_V2 &answer)
{
    return macKey(fromLocalText(answer.Mac));
}

bool sameAddress(const uint8_t a[4], const uint8_t b[4])
{
    return memcmp(a, b, 4) == 0;
}

}   // namespace

SearchMarks answerMarks(const SDK_CONFIG_NET_COMMON_V2 &answer)
{
    SearchMarks result;
    // The shown MAC and the pinned-address lookup use the trimmed raw text, not the macKey form
    // used for conflicts.
    const QString mac = fromLocalText(answer.Mac).trimmed();
    result.mac = escapedDeviceText(mac);
    result.announced = ipv4Text(answer.HostIP);
    // A zero SourceIP means the SDK gave no source: there is then no source mark, and the
    // announced address is compared with the pinned one.
    const bool sourceKnown = ipv4FromBytes(answer.SourceIP) != 0;
    if (sourceKnown) {
        result.source = ipv4Text(answer.SourceIP);
        if (!sameAddress(answer.SourceIP, answer.HostIP))
            result.marks |= SEARCH_MARK_SOURCE;
    }
    if (!mac.isEmpty()) {
        result.pinnedAddress = KnownDevices::pinnedAddress(mac);
        const QString from = sourceKnown ? result.source : result.announced;
        if (!result.pinnedAddress.isEmpty() && result.pinnedAddress != from)
            result.marks |= SEARCH_MARK_PINNED_ELSEWHERE;
    }
    return result;
}

bool macConflict(const SDK_CONFIG_NET_COMMON_V2 &a, const SDK_CONFIG_NET_COMMON_V2 &b)
{
    const QString mac = macOf(a);
    // Two answers with one MAC, one HostIP and one SourceIP count as the same answer, not a
    // conflict.
    return !mac.isEmpty() && mac == macOf(b)
        && (!sameAddress(a.HostIP, b.HostIP) || !sameAddress(a.SourceIP, b.SourceIP));
}

std::vector<SearchMarks> searchMarks(const std::vector<SDK_CONFIG_NET_COMMON_V2> &answers)
{
    std::vector<SearchMarks> marks;
    marks.reserve(answers.size());
    // The list holds distinct answers, so two entries with one MAC are a conflict; counting
    // per MAC keeps a search of thousands linear.
    std::unordered_map<std::u16string, int> perMac;
    for (const SDK_CONFIG_NET_COMMON_V2 &answer : answers) {
        marks.push_back(answerMarks(answer));
        const QString mac = macOf(answer);
        if (!mac.isEmpty())
            ++perMac[mac.toStdU16String()];
    }
    // A second pass is needed because a MAC's count is known only after every answer has been
    // counted: of three answers, two with MAC X, both X answers are marked and the third is not.
    for (size_t i = 0; i < answers.size(); ++i) {
        const QString mac = macOf(answers[i]);
        if (!mac.isEmpty() && perMac[mac.toStdU16String()] > 1)
            marks[i].marks |= SEARCH_MARK_MAC_CONFLICT;
    }
    return marks;
}

QString searchMarkText(unsigned marks)
{
    QStringList texts;
    // The texts always come in this order (conflict, mismatch, pinned), whatever order the bits
    // were set in.
    if (marks & SEARCH_MARK_MAC_CONFLICT)
        texts << QCoreApplication::translate("SearchMarks", "MAC conflict");
    if (marks & SEARCH_MARK_SOURCE)
        texts << QCoreApplication::translate("SearchMarks", "Address mismatch");
    if (marks & SEARCH_MARK_PINNED_ELSEWHERE)
        texts << QCoreApplication::translate("SearchMarks", "Not where pinned");
    return texts.join(QLatin1String(", "));
}

QString searchMarkExplanation(const SearchMarks &m)
{
    QStringList lines;
    if (m.marks & SEARCH_MARK_MAC_CONFLICT)
        lines << QCoreApplication::translate(
                     "SearchMarks",
                     "More than one answer announces the MAC %1: another host may be answering in "
                     "this device's name. Log in only to the device whose key is the one pinned.")
                     .arg(m.mac);
    if (m.marks & SEARCH_MARK_SOURCE)
        lines << QCoreApplication::translate(
                     "SearchMarks",
                     "This answer came from %1 but announces the address %2: another host may be "
                     "answering in this device's name.")
                     .arg(m.source, m.announced);
    // When the source is unknown, the announced address stands for where the answer came from, as
    // it does in answerMarks.
    if (m.marks & SEARCH_MARK_PINNED_ELSEWHERE)
        lines << QCoreApplication::translate(
                     "SearchMarks",
                     "The key of the device with the MAC %1 is pinned, and it was last logged in "
                     "to at %2; this answer came from %3. Unless the device was moved, another "
                     "host is answering in its name.")
                     .arg(m.mac, m.pinnedAddress, m.source.isEmpty() ? m.announced : m.source);
    return lines.join(QLatin1Char('\n'));
}
