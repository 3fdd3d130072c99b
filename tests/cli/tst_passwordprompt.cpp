// The password prompt of quillmark-cli under a pseudo-terminal, against a simulated device: the
// typed password is never shown, "Password:" is, and the terminal's echo comes back after the
// line, after a signal that ends the program and after a stop.
#include "support/DeviceSimProcess.h"
#include "support/ProcessRun.h"

#include <QElapsedTimer>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char **environ;

namespace {

const char kPassword[] = "S3cret";

// quillmark-cli with a pseudo-terminal as its standard input, output and error. The test keeps
// both ends open, so the terminal's settings can be read after the program has ended.
class TerminalRun {
public:
    ~TerminalRun()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }

    bool start(const QStringList &arguments)
    {
        if (::openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) != 0)
            return false;
        std::vector<QByteArray> texts{QFile::encodeName(quillmarkCli())};
        for (const QString &argument : arguments)
            texts.push_back(argument.toUtf8());
        std::vector<char *> argv;
        for (QByteArray &text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        // The environment without QUILLMARK_PASSWORD: the password must come from the terminal.
        std::vector<QByteArray> environment;
        for (char **entry = environ; *entry; ++entry) {
            if (!QByteArray(*entry).startsWith("QUILLMARK_PASSWORD="))
                environment.emplace_back(*entry);
        }
        std::vector<char *> envp;
        for (QByteArray &entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        for (int fd = 0; fd <= 2; ++fd)
            posix_spawn_file_actions_adddup2(&actions, m_slave, fd);
        posix_spawn_file_actions_addclose(&actions, m_master);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // A process group of its own, whose parent (this test) is outside it: a stop signal
        // then really stops it.
        // Default signal actions and none blocked, whatever this test inherited (a shell puts
        // SIGINT to "ignore" for a job in the background).
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes,
                                 POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        posix_spawnattr_setpgroup(&attributes, 0);
        const int spawned = posix_spawn(&m_pid, argv[0], &actions, &attributes, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        return spawned == 0;
    }

    // Reads what the terminal shows until it contains text, for at most timeoutMs.
    bool waitForScreen(const QByteArray &text, int count = 1, int timeoutMs = 20000)
    {
        QElapsedTimer timer;
        timer.start();
        while (m_screen.count(text) < count) {
            const int left = timeoutMs - int(timer.elapsed());
            if (left <= 0)
                return false;
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, left) > 0)
                readScreen();
        }
        return true;
    }

    void type(const QByteArray &keys) { QCOMPARE(::write(m_master, keys.constData(), size_t(keys.size())), keys.size()); }

    // Waits for the program to end (or, with stopped, to stop); its wait status.
    bool wait(int *status, bool stopped = false, int timeoutMs = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            const pid_t ended = ::waitpid(m_pid, status, WNOHANG | (stopped ? WUNTRACED : 0));
            if (ended == m_pid) {
                if (!stopped)
                    m_pid = 0;
                readScreen();
                return true;
            }
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0)
                readScreen();
        }
        return false;
    }

    bool echoOn() const
    {
        termios settings{};
        return ::tcgetattr(m_slave, &settings) == 0 && (settings.c_lflag & ECHO);
    }

    pid_t pid() const { return m_pid; }
    QByteArray screen() const { return m_screen; }

private:
    void readScreen()
    {
        char buffer[4096];
        for (;;) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0)
                return;
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                return;
            m_screen.append(buffer, n);
        }
    }

    int m_master = -1;
    int m_slave = -1;
    pid_t m_pid = 0;
    QByteArray m_screen;
};

}   // namespace

class TestPasswordPrompt : public QObject {
    Q_OBJECT
    DeviceSimProcess sim;

    QStringList loginArguments() const { return {"login", sim.deviceAddress(0), "34567", "admin"}; }

private slots:
    void initTestCase()
    {
        sim.setAdminPassword(kPassword);
        QVERIFY2(sim.start({"--count", "1"}), qPrintable(sim.errorString()));
    }

    void typedPasswordIsNotShown()
    {
        TerminalRun run;
        QVERIFY(run.start(loginArguments()));
        QVERIFY2(run.waitForScreen("Password:"), run.screen().constData());
        QVERIFY(!run.echoOn());   // echo is off while the password is typed
        run.type(QByteArray(kPassword) + "\n");
        int status = 0;
        QVERIFY(run.wait(&status));
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, run.screen().constData());
        QVERIFY2(run.screen().contains("Login Success"), run.screen().constData());
        QVERIFY2(!run.screen().contains(kPassword), run.screen().constData());
        QVERIFY(run.echoOn());
        QVERIFY(sim.waitForLog("LOGIN user=admin"));
    }

    // A signal that ends the program while it waits for the password: the terminal echoes again.
    void signalRestoresTheTerminal_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void signalRestoresTheTerminal()
    {
        QFETCH(int, signal);
        TerminalRun run;
        QVERIFY(run.start(loginArguments()));
        QVERIFY2(run.waitForScreen("Password:"), run.screen().constData());
        QVERIFY(!run.echoOn());
        QCOMPARE(::kill(run.pid(), signal), 0);
        int status = 0;
        QVERIFY(run.wait(&status));
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == signal, qPrintable(QString::number(status)));
        QVERIFY(run.echoOn());
    }

    // Stopped (Ctrl-Z) while the password is asked: the terminal echoes while the program is
    // stopped; once continued it asks again, without echo, and the log-in goes on.
    void stopAndContinue()
    {
        TerminalRun run;
        QVERIFY(run.start(loginArguments()));
        QVERIFY2(run.waitForScreen("Password:"), run.screen().constData());
        QCOMPARE(::kill(run.pid(), SIGTSTP), 0);
        int status = 0;
        QVERIFY(run.wait(&status, true));
        QVERIFY(WIFSTOPPED(status));
        QVERIFY(run.echoOn());
        QCOMPARE(::kill(run.pid(), SIGCONT), 0);
        QVERIFY2(run.waitForScreen("Password:", 2), run.screen().constData());
        QVERIFY(!run.echoOn());
        run.type(QByteArray(kPassword) + "\n");
        QVERIFY(run.wait(&status));
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, run.screen().constData());
        QVERIFY(run.screen().contains("Login Success"));
        QVERIFY(!run.screen().contains(kPassword));
        QVERIFY(run.echoOn());
    }

    // From a pipe the first line is the password, and no prompt is written.
    void pipeHasNoPrompt()
    {
        ProcessOptions options;
        options.input = QByteArray(kPassword) + "\nignored\n";
        options.environment = {"QUILLMARK_PASSWORD"};
        const ProcessRun run = runProcess(quillmarkCli(), loginArguments(), options);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray("Login Success\n"));
        QCOMPARE(run.err, QByteArray());
    }

    void cleanupTestCase()
    {
        QVERIFY(sim.stop());
    }
};

QTEST_GUILESS_MAIN(TestPasswordPrompt)
#include "tst_passwordprompt.moc"
