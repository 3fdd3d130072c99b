#pragma once
// The simulator's log: one line per event, "HH:MM:SS.mmm <who> <what>", to standard output or
// to a file. Callers never pass a password or a password proof.
//
// Text that came from outside (user names, host names, peers' bytes) may hold anything: every
// control character is written escaped (\n, \r, \t, \xHH) and so is the backslash, so no text
// can start a line of its own or pass for another event.
//
// Events a peer can repeat at will (connections, search datagrams, requests before a log-in)
// go through event(): the first few of a kind from one source each second are written one by
// one; the rest are only counted, and once the second is over a single line sums them up. A
// flood then costs a line a second, not a line per datagram.
#include <string>

class EventLoop;

namespace simlog {

// How many events of one kind from one source are written one by one in a second.
constexpr int kEventsPerSecond = 20;

// Sends the log to path (appending) instead of standard output. False when it cannot be opened.
bool openFile(const std::string &path);
void line(const std::string &who, const std::string &what);
// An event of a kind that may come in floods (see above).
void event(const std::string &who, const std::string &kind, const std::string &what);
// Counts an event that is never written on its own; it shows in the second's summary.
void count(const std::string &who, const std::string &kind, int n = 1);
// Summaries are written by a timer on this loop (nullptr: by the next event after their second).
void useLoop(EventLoop *loop);
// Writes every pending summary now (before the log closes).
void flushSummaries();
void close();

// text with control characters and backslashes escaped as the log writes them.
std::string escaped(const std::string &text);

}   // namespace simlog
