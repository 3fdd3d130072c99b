/*
 * Writes timestamped lines to a file or to standard output and rate-limits repeatable events per
 * source. event() finds or opens the source's one-second window through windowOf(), writes up to
 * kEventsPerSecond lines per kind and only counts the rest. A window whose second is over is
 * summed up in one line: either when the same source logs again, or when the loop timer fires.
 * armTimer() keeps at most one timer pending, set for the end of the earliest window. All state is
 * file-global: the output file, the windows by source, the loop and the timer id.
 */
#include "SimLog.h"

#include "EventLoop.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>

namespace simlog {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kWindow = std::chrono::seconds(1);

// One source's events in the second that began at start.
struct Window {
    Clock::time_point start;
    // written counts the lines printed per kind. unwritten counts events that were only counted:
    // those over the limit, plus those from count().
    std::map<std::string, int> written;      // by kind
    std::map<std::string, long> unwritten;   // by kind
};

FILE *g_file = nullptr;
std::map<std::string, Window> g_windows;   // by who
EventLoop *g_loop = nullptr;
// Zero means no timer is pending.
uint64_t g_timer = 0;

// Does nothing when nothing was held back. Each kind shows its full total, written plus unwritten,
// while the closing number sums only the unwritten events. For example, 20 lines written and 35
// held back for "LOGIN" give: last second: 55 "LOGIN" (35 not logged one by one).
void writeSummary(const std::string &who, const Window &w)
{
    if (w.unwritten.empty())
        return;
    std::string text = "last second:";
    long total = 0;
    for (const auto &[kind, count] : w.unwritten) {
        auto written = w.written.find(kind);
        const long all = count + (written == w.written.end() ? 0 : written->second);
        text += (total ? ", " : " ") + std::to_string(all) + " \"" + kind + "\"";
        total += count;
    }
    line(who, text + " (" + std::to_string(total) + " not logged one by one)");
}

// Sums up the windows whose second is over (all of them when everything is set).
void flushDue(Clock::time_point now, bool everything)
{
    for (auto it = g_windows.begin(); it != g_windows.end();) {
        if (everything || now - it->second.start >= kWindow) {
            // The window is moved out and erased before being written. erase() supplies the next
            // iterator, so the loop does not advance it again.
            const Window w = std::move(it->second);
            const std::string who = it->first;
            it = g_windows.erase(it);
            writeSummary(who, w);
        } else {
            ++it;
        }
    }
}

void armTimer()
{
    // Does nothing without a loop, with a timer already pending, or with no windows.
    if (!g_loop || g_timer || g_windows.empty())
        return;
    Clock::time_point first = g_windows.begin()->second.start;
    for (const auto &[who, w] : g_windows)
        first = std::min(first, w.start);
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(first + kWindow - Clock::now());
    // The delay is clamped to 0 when the earliest window is already over. The callback clears
    // g_timer first so that armTimer() can set the next timer.
    g_timer = g_loop->after(int(std::max<int64_t>(0, left.count())), [] {
        g_timer = 0;
        flushDue(Clock::now(), false);
        armTimer();
    });
}

// The window of who for an event now (a new one when its second is over).
Window &windowOf(const std::string &who)
{
    const Clock::time_point now = Clock::now();
    auto it = g_windows.find(who);
    // A window whose second is over is summed up before a fresh window starts at now.
    if (it != g_windows.end() && now - it->second.start >= kWindow) {
        const Window w = std::move(it->second);
        g_windows.erase(it);
        writeSummary(who, w);
        it = g_windows.end();
    }
    if (it == g_windows.end()) {
        it = g_windows.emplace(who, Window{now, {}, {}}).first;
        // A new window starts now, so an already pending timer is for an earlier or equal end.
        // armTimer() then leaves that timer in place.
        armTimer();
    }
    return it->second;
}

}   // namespace

// Backslash and control characters become escapes; other bytes, including those of 0x80 and above,
// pass through unchanged. A newline becomes \n, and byte 0x01 becomes \x01.
std::string escaped(const std::string &text)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (u < 0x20 || u == 0x7f)
            out += std::string("\\x") + hex[u >> 4] + hex[u & 15];
        else
            out += c;
    }
    return out;
}

bool openFile(const std::string &path)
{
    // The new file is opened before the old one is closed, so a failed open leaves the current
    // output in place.
    FILE *f = std::fopen(path.c_str(), "a");
    if (!f)
        return false;
    close();
    g_file = f;
    return true;
}

void line(const std::string &who, const std::string &what)
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const int ms = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    FILE *out = g_file ? g_file : stdout;
    std::fprintf(out, "%02d:%02d:%02d.%03d %s %s\n", local.tm_hour, local.tm_min, local.tm_sec, ms,
                 escaped(who).c_str(), escaped(what).c_str());
    // Flushed after every line so that the log is complete up to the last event.
    std::fflush(out);
}

void event(const std::string &who, const std::string &kind, const std::string &what)
{
    Window &w = windowOf(who);
    int &written = w.written[kind];
    // At most kEventsPerSecond lines are written per kind in a window. For example, 25 events in
    // one second give 20 lines and 5 counted.
    if (written < kEventsPerSecond) {
        ++written;
        line(who, what);
    } else {
        ++w.unwritten[kind];
    }
}

void count(const std::string &who, const std::string &kind, int n)
{
    windowOf(who).unwritten[kind] += n;
}

void useLoop(EventLoop *loop)
{
    // Any pending timer is cancelled on the old loop before re-arming on the new one. With
    // nullptr, armTimer() returns and summaries wait for the next event.
    if (g_loop && g_timer)
        g_loop->cancel(g_timer);
    g_timer = 0;
    g_loop = loop;
    armTimer();
}

void flushSummaries()
{
    flushDue(Clock::now(), true);
}

void close()
{
    if (g_file)
        std::fclose(g_file);
    g_file = nullptr;
}

}   // namespace simlog
