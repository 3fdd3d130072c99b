/*
 * Turns the SearchRanges setting, a comma list of addresses, FIRST-LAST ranges and ADDRESS/BITS
 * networks, into a flat list of IPv4 addresses, and reads the search range rate. parseSearchRanges
 * splits the text, has readEntry reduce each entry to a first and last address, and expands them
 * in order with repeats dropped. It stops with a translated message at the first bad entry.
 * readAddress is the check every written address goes through: its first number must be 1 to 223.
 */
#include "devices/sdk/SearchRanges.h"

#include "base/Ipv4Address.h"
#include "devices/sdk/SdkSettings.h"

#include <QCoreApplication>
#include <QSet>
#include <QStringList>

namespace {

bool readAddress(const QString &entry, const QString &text, uint32_t *address, QString *problem)
{
    // The parser's own message is discarded and replaced by one that quotes the whole entry.
    QString unused;
    if (readIpv4Address(entry, text.trimmed(), address, &unused)) {
        const uint32_t first = *address >> 24;
        if (first != 0 && first < 224)
            return true;
        *problem = QCoreApplication::translate("SearchRanges", "'%1': %2 is not a device address").arg(entry, text.trimmed());
        return false;
    }
    *problem = QCoreApplication::translate("SearchRanges", "'%1' is not an address, a range FIRST-LAST or a network ADDRESS/BITS").arg(entry);
    return false;
}

// One entry as its first and last address.
bool readEntry(const QString &entry, uint32_t *first, uint32_t *last, QString *problem)
{
    // Only a dash means a range, only a slash a network, neither a single address; an entry with
    // both falls through to the error at the end.
    const int dash = entry.indexOf(QLatin1Char('-'));
    const int slash = entry.indexOf(QLatin1Char('/'));
    if (dash >= 0 && slash < 0) {
        const QString end = entry.mid(dash + 1).trimmed();
        if (!readAddress(entry, entry.left(dash), first, problem))
            return false;
        if (!end.contains(QLatin1Char('.'))) {
            // "10.1.2.1-254": the last number of the last address.
            uint32_t lastOctet = 0;
            QString unused;
            // The short end is parsed as the last number of 0.0.0.N so it gets an address parser's
            // checks, then replaces the last number of the first address.
            if (!readIpv4Address(entry, QStringLiteral("0.0.0.") + end, &lastOctet, &unused)) {
                *problem = QCoreApplication::translate("SearchRanges", "'%1' is not an address, a range FIRST-LAST or a network ADDRESS/BITS").arg(entry);
                return false;
            }
            *last = (*first & 0xffffff00u) | lastOctet;
        } else if (!readAddress(entry, end, last, problem)) {
            return false;
        }
        if (*last < *first) {
            *problem = QCoreApplication::translate("SearchRanges", "'%1': the last address comes before the first").arg(entry);
            return false;
        }
        const uint32_t lastFirstOctet = *last >> 24;
        if (lastFirstOctet == 0 || lastFirstOctet >= 224) {
            *problem = QCoreApplication::translate("SearchRanges", "'%1': %2 is not a device address").arg(entry, ipv4Text(*last));
            return false;
        }
        return true;
    }
    if (slash >= 0 && dash < 0) {
        uint32_t address = 0;
        if (!readAddress(entry, entry.left(slash), &address, problem))
            return false;
        const QString bitsText = entry.mid(slash + 1).trimmed();
        bool ok = false;
        const int bits = bitsText.toInt(&ok);
        // Comparing with QString::number rejects forms such as "+24" or "024" that toInt would
        // accept.
        if (!ok || bits < 8 || bits > 32 || bitsText != QString::number(bits)) {
            *problem = QCoreApplication::translate("SearchRanges", "'%1': the network needs 8 to 32 bits after the slash").arg(entry);
            return false;
        }
        const uint32_t mask = bits == 32 ? 0xffffffffu : ~(0xffffffffu >> bits);
        *first = address & mask;
        *last = *first | ~mask;
        // /31 keeps both of its addresses and /32 its single one.
        if (bits <= 30) {   // no network and broadcast address
            ++*first;
            --*last;
        }
        return true;
    }
    if (dash < 0 && slash < 0) {
        if (!readAddress(entry, entry, first, problem))
            return false;
        *last = *first;
        return true;
    }
    *problem = QCoreApplication::translate("SearchRanges", "'%1' is not an address, a range FIRST-LAST or a network ADDRESS/BITS").arg(entry);
    return false;
}

}   // namespace

bool parseSearchRanges(const QString &spec, std::vector<uint32_t> *addresses, QString *problem)
{
    // Cleared first so a failed parse leaves no addresses; a blank spec succeeds with an empty
    // list.
    addresses->clear();
    if (spec.trimmed().isEmpty())
        return true;
    std::vector<uint32_t> out;
    QSet<uint32_t> seen;
    for (const QString &rawEntry : spec.split(QLatin1Char(','))) {
        const QString entry = rawEntry.trimmed();
        // Unlike search destinations, an empty entry is an error here.
        if (entry.isEmpty()) {
            *problem = QCoreApplication::translate("SearchRanges", "an empty entry between commas");
            return false;
        }
        uint32_t first = 0, last = 0;
        // The limit charges each entry its full size against the distinct addresses so far, so
        // overlapping entries can fail even when their union would fit.
        if (!readEntry(entry, &first, &last, problem))
            return false;
        // Counted in 64 bits: a /8 alone has 16 million addresses.
        if (uint64_t(last) - first + 1 > uint64_t(kMaxSearchRangeAddresses) - out.size()) {
            *problem = QCoreApplication::translate("SearchRanges", "more than %1 addresses in all").arg(kMaxSearchRangeAddresses);
            return false;
        }
        // A 64-bit counter so the loop ends even if last were the largest 32-bit value; addresses
        // seen in earlier entries are skipped, so the list keeps first-seen order.
        for (uint64_t a = first; a <= last; ++a) {
            if (!seen.contains(uint32_t(a))) {
                seen.insert(uint32_t(a));
                out.push_back(uint32_t(a));
            }
        }
    }
    *addresses = std::move(out);
    return true;
}

QString searchRangesSetting()
{
    return deviceSetting(QStringLiteral("SearchRanges")).trimmed();
}

int searchRangeRateSetting()
{
    bool ok = false;
    const int rate = deviceSetting(QStringLiteral("SearchRangeRate")).trimmed().toInt(&ok);
    // Non-numbers, zero and negatives give kMaxSearchRangeRate; larger values are cut down to it.
    if (!ok || rate <= 0)
        return kMaxSearchRangeRate;
    return std::min(rate, kMaxSearchRangeRate);
}
