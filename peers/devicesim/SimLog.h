#pragma once
// The simulator's log: one line per event, "HH:MM:SS.mmm <who> <what>", to standard output or
// to a file. Callers never pass a password or a password proof.
#include <string>

namespace simlog {

// Sends the log to path (appending) instead of standard output. False when it cannot be opened.
bool openFile(const std::string &path);
void line(const std::string &who, const std::string &what);
void close();

} // namespace simlog
