#pragma once
// Marks on search answers that another host may be behind: an answer whose source is not the
// address it announces, several answers announcing one MAC, and an answer for a device whose key
// is pinned but that answers from elsewhere than where it was last logged in to. A marked row
// stays a row like any other; the mark only tells the installer to look before logging in.
#include "devices/records/DeviceRecords.h"

#include <QString>

#include <vector>

enum SearchMark : unsigned {
    SEARCH_MARK_SOURCE = 1,             // sent from another address than the one it announces
    SEARCH_MARK_MAC_CONFLICT = 2,       // another answer announces the same MAC from elsewhere
    SEARCH_MARK_PINNED_ELSEWHERE = 4,   // pinned MAC, answering from another address than the pinned one
};

struct SearchMarks {
    unsigned marks = 0;
    QString mac;             // as the answer gives it, escaped for display
    QString announced;       // "a.b.c.d"
    QString source;          // "a.b.c.d"; empty when the SDK did not say
    QString pinnedAddress;   // where the pinned device was last logged in to; empty when none
};

// The marks an answer carries by itself: SEARCH_MARK_SOURCE and SEARCH_MARK_PINNED_ELSEWHERE
// (this one reads the known-devices file). The address compared with the pinned one is the
// source when known, else the announced one.
SearchMarks answerMarks(const SDK_CONFIG_NET_COMMON_V2 &answer);

// True when a and b announce one MAC (the text compared without case) but are not the same
// answer: another announced address or another source.
bool macConflict(const SDK_CONFIG_NET_COMMON_V2 &a, const SDK_CONFIG_NET_COMMON_V2 &b);

// The marks of every answer of a search, in its order, conflicts included.
std::vector<SearchMarks> searchMarks(const std::vector<SDK_CONFIG_NET_COMMON_V2> &answers);

// A short text naming the marks for the device table's Type cell ("MAC conflict", ...), joined
// with ", "; empty when there are none. Translated.
QString searchMarkText(unsigned marks);

// One sentence per mark that names the problem and the addresses, one per line. Translated.
QString searchMarkExplanation(const SearchMarks &marks);
