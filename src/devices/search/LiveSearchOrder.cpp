#include "devices/search/LiveSearchOrder.h"

#include "app/LocalText.h"
#include "devices/search/SearchResults.h"

#include <algorithm>

bool LiveSearchOrder::before(const Entry &a, const Entry &b)
{
    return a.key != b.key ? a.key < b.key : b.mac < a.mac;
}

int LiveSearchOrder::rowOf(const Entry &entry) const
{
    return int(std::lower_bound(m_rows.cbegin(), m_rows.cend(), entry, before) - m_rows.cbegin());
}

LiveSearchOrder::Place LiveSearchOrder::add(const SDK_CONFIG_NET_COMMON_V2 &answer)
{
    Place place;
    Entry entry{searchOrderKey(answer.HostIP), fromLocalText(answer.Mac)};
    if (entry.mac.isEmpty())
        return place;
    const auto known = m_keyOfMac.constFind(entry.mac);
    if (known != m_keyOfMac.cend()) {
        place.removedRow = rowOf(Entry{*known, entry.mac});
        m_rows.erase(m_rows.begin() + place.removedRow);
    }
    m_keyOfMac.insert(entry.mac, entry.key);
    place.row = rowOf(entry);
    m_rows.insert(m_rows.begin() + place.row, std::move(entry));
    return place;
}

void LiveSearchOrder::clear()
{
    m_rows.clear();
    m_keyOfMac.clear();
}
