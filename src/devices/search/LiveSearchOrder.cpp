#include "devices/search/LiveSearchOrder.h"

#include "base/Ipv4Address.h"
#include "base/LocalText.h"
#include "base/MacAddress.h"
#include "devices/search/SearchResults.h"

#include <algorithm>

bool LiveSearchOrder::before(const Entry &a, const Entry &b)
{
    return a.key != b.key ? a.key < b.key : b.identity < a.identity;
}

int LiveSearchOrder::rowOf(const Entry &entry) const
{
    return int(std::lower_bound(m_rows.cbegin(), m_rows.cend(), entry, before) - m_rows.cbegin());
}

LiveSearchOrder::Place LiveSearchOrder::add(const SDK_CONFIG_NET_COMMON_V2 &answer)
{
    Place place;
    const QString mac = macKey(fromLocalText(answer.Mac));
    if (mac.isEmpty())
        return place;
    // The key comes from the announced address, which is part of the identity: a repeat keeps
    // its key, so its old row is where the new one goes.
    Entry entry{searchOrderKey(answer.HostIP), Identity{mac, ipv4FromBytes(answer.HostIP), ipv4FromBytes(answer.SourceIP)}};
    const int at = rowOf(entry);
    if (at < size() && m_rows[size_t(at)].identity == entry.identity) {
        place.removedRow = place.row = at;
        return place;
    }
    place.row = at;
    m_rows.insert(m_rows.begin() + at, std::move(entry));
    return place;
}

void LiveSearchOrder::clear()
{
    m_rows.clear();
}
