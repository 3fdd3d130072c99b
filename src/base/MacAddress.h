#pragma once
// One form of a MAC address for every comparison: six pairs of lower-case hexadecimal digits
// joined by colons ("00:12:34:56:00:0a"). Pins, table rows, search marks and plan files compare
// MACs only in this form, so another spelling of a device's MAC (upper case, hyphens, dots, no
// separators) is the same device and never a new one.
#include <QString>

// The canonical form of a MAC written with colons or hyphens between pairs, dots between groups of
// four ("0012.3456.000a") or no separators, in any letter case, with blanks around; empty when
// text is none of these.
QString canonicalMac(const QString &text);

// canonicalMac(text) when text is a MAC; otherwise text trimmed and lower-cased, so answers whose
// Mac field holds something else still compare as they did.
QString macKey(const QString &text);
