// POSIX terminal control (termios) and signals.
#include "cli/TerminalPassword.h"

#include <cerrno>
#include <csignal>
#include <termios.h>
#include <unistd.h>

namespace {

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU};
constexpr int kSignalCount = int(sizeof kSignals / sizeof kSignals[0]);

volatile sig_atomic_t caughtSignal = 0;

// Only notes the signal: read() returns with EINTR and the reading loop puts the terminal back
// before the signal takes its course.
void noteSignal(int signal)
{
    caughtSignal = signal;
}

enum class LineEnd { Line,
                     EndOfInput,
                     Error,
                     Signal };

// Reads up to the line end. A line longer than maxBytes ends the reading of a pipe at once
// (it will be refused as too long); at a terminal the rest of the line is read and dropped, so
// it is not left for the shell to read after the program ends.
LineEnd readLine(QByteArray *line, qsizetype maxBytes, bool wholeLine)
{
    line->clear();
    for (;;) {
        if (caughtSignal)
            return LineEnd::Signal;
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return LineEnd::Error;
        if (n == 0)
            return LineEnd::EndOfInput;
        if (c == '\n')
            return LineEnd::Line;
        if (line->size() <= maxBytes)
            line->append(c);
        else if (!wholeLine)
            return LineEnd::Line;
    }
}

void writeError(const char *text, size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(STDERR_FILENO, text, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        length -= size_t(n);
    }
}

// One attempt at the terminal: no echo from the prompt to the end of the line.
LineEnd readFromTerminal(QByteArray *password, qsizetype maxBytes)
{
    caughtSignal = 0;
    struct sigaction noting {};
    noting.sa_handler = noteSignal;   // no SA_RESTART: a signal interrupts read()
    sigemptyset(&noting.sa_mask);
    struct sigaction previous[kSignalCount];
    for (int i = 0; i < kSignalCount; ++i) {
        ::sigaction(kSignals[i], &noting, &previous[i]);
        if (previous[i].sa_handler == SIG_IGN)   // ignored before (nohup): stays ignored
            ::sigaction(kSignals[i], &previous[i], nullptr);
    }

    termios saved{};
    const bool haveTerminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (haveTerminal) {
        termios silent = saved;
        silent.c_lflag &= tcflag_t(~(ECHO | ECHOE | ECHOK | ECHONL));
        silent.c_lflag |= ICANON;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    writeError("Password:", 9);
    const LineEnd end = readLine(password, maxBytes, true);
    if (haveTerminal)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    writeError("\n", 1);   // the line end the terminal did not echo

    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &previous[i], nullptr);
    return end;
}

}   // namespace

bool readPasswordLine(QByteArray *password, qsizetype maxBytes)
{
    if (!::isatty(STDIN_FILENO)) {
        const LineEnd end = readLine(password, maxBytes, false);
        if (password->endsWith('\r'))
            password->chop(1);
        return end != LineEnd::Error;
    }
    for (;;) {
        const LineEnd end = readFromTerminal(password, maxBytes);
        if (end != LineEnd::Signal)
            return end != LineEnd::Error;
        // The terminal is as it was: let the signal do what it would have done. A signal that
        // stops the program returns here once it continues, and the password is asked again.
        const int signal = caughtSignal;
        ::kill(::getpid(), signal);
        if (signal != SIGTSTP && signal != SIGTTIN && signal != SIGTTOU)
            return false;
    }
}
