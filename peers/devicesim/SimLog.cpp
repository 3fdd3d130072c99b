#include "SimLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace simlog {

static FILE *g_file = nullptr;

bool openFile(const std::string &path)
{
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
                 who.c_str(), what.c_str());
    std::fflush(out);
}

void close()
{
    if (g_file)
        std::fclose(g_file);
    g_file = nullptr;
}

} // namespace simlog
