// quillmark-cli's command lines: every command refuses a bad address, port or number with exit
// status 2 and a message naming the argument and the value, before any traffic or file; "--"
// ends the options; each command has its own --help; qr takes its text byte for byte; and the
// start-up report of a configuration file that cannot be used.
#include "support/ProcessRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The test's own environment entries are appended after these defaults, so a row can name one of
// these variables again.
ProcessRun runCli(const QStringList &args, const QStringList &environment = {})
{
    ProcessOptions options;
    // No password from a terminal or a pipe, and no configuration from outside the test.
    options.environment = QStringList{"QUILLMARK_PASSWORD=unused", "QUILLMARK_UPDATESERVER=127.0.0.1:9",
                                      "QT_LOGGING_RULES"}
                        + environment;
    // A run that hangs is stopped after 30 seconds; run.finished then tells the checks that it did
    // not end by itself.
    options.timeoutMs = 30000;
    return runProcess(quillmarkCli(), args, options);
}

// The bytes zbarimg reads from a picture, without any change of character set.
QByteArray zbarDecode(const QString &png)
{
    const ProcessRun zbar = runProcess("zbarimg", {"--raw", "-q", "--nodbus", "-Sbinary", png});
    // An empty result on failure makes any comparison with expected bytes fail.
    return zbar.succeeded() ? zbar.out : QByteArray();
}

}   // namespace

// One temporary folder serves all slots; commands given a file in it must leave it absent when
// they refuse their command line.
class TestCliArguments : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // Each row: the command line, and what standard error must say. Every row exits with 2,
    // prints nothing on standard output and leaves no file "@" behind.
    void refusedCommandLines_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // The same sentence ends every address refusal, whichever command makes it.
        const QString bad = QStringLiteral(" is not an IPv4 address (four numbers 0-255, like 192.168.1.10)");
        // Addresses: one reading for every command that takes one.
        for (const QString &command : QStringList{"login", "reboot", "reset"}) {
            // Ten spellings for each of three commands give thirty rows; the port 34567 and the
            // user admin are valid, so only the address can be refused.
            for (const QString &address : QStringList{"999.1.1.1", "1.2.3", "", "::1", "localhost", " 1.2.3.4",
                                                      "1.2.3.4 ", "010.1.1.1", "1.2.3.4.5", "+1.2.3.4"})
                QTest::addRow("%s %s", qPrintable(command), qPrintable(address))
                    << QStringList{command, address, "34567", "admin"} << "ADDR '" + address + "'" + bad;
        }
        // Messages name the command first, then the argument and the quoted value; the rows above
        // check only the part after the command.
        QTest::newRow("ping 1.2.3") << QStringList{"ping", "1.2.3"} << "ping: ADDR '1.2.3'" + bad;
        QTest::newRow("ping localhost") << QStringList{"ping", "localhost"} << "ping: ADDR 'localhost'" + bad;
        // "@" is replaced with a file in the temporary folder, which the refusal must not create.
        QTest::newRow("xls-append 999.1.1.1")
            << QStringList{"xls-append", "@", "999.1.1.1", "34567", "m", "c", "v", "d"}
            << "xls-append: IP '999.1.1.1'" + bad;
        const QString notEndpoint = QStringLiteral(" is not ADDRESS[:PORT]");
        // Bad addresses and bad ports alike give the same ADDRESS[:PORT] wording, including port
        // 0, 65536, an empty port, a trailing comma and a blank after the colon.
        for (const QString &target : QStringList{"1.2.3", "127.0.0.300", "localhost", "127.0.0.1:0", "127.0.0.1:65536",
                                                 "127.0.0.1:", "127.0.0.1,", "127.0.0.1: 9"}) {
            QTest::addRow("check-update %s", qPrintable(target))
                << QStringList{"check-update", target} << "check-update: ADDR[:PORT] '" + target + "'" + notEndpoint;
        }
        QTest::newRow("search --target 127.0.0.300")
            << QStringList{"search", "--target", "127.0.0.300"} << "search: --target '127.0.0.300'" + notEndpoint;
        // In a comma-separated list, only the bad entry is quoted, not the whole value.
        QTest::newRow("search --target list with a bad entry")
            << QStringList{"search", "--target", "127.0.0.1:9,localhost"} << "search: --target 'localhost'" + notEndpoint;

        // Ports: 1 to 65535, digits only.
        QTest::newRow("login port 0") << QStringList{"login", "127.0.0.1", "0", "admin"}
                                      << "login: PORT '0' is out of range (1 to 65535)";
        QTest::newRow("login port 70000") << QStringList{"login", "127.0.0.1", "70000", "admin"}
                                          << "login: PORT '70000' is out of range (1 to 65535)";
        // A trailing blank makes the port not a number; it is not trimmed.
        QTest::newRow("reboot port with a blank") << QStringList{"reboot", "127.0.0.1", "34567 ", "admin"}
                                                  << "reboot: PORT '34567 ' is not a number";
        // After "--", "-5" is a positional argument, so it reaches the port check and is refused
        // as not a number.
        QTest::newRow("xls-append port -5 after --")
            << QStringList{"xls-append", "--", "@", "1.2.3.4", "-5", "m", "c", "v", "d"}
            << "xls-append: PORT '-5' is not a number";
        // Without "--" the same "-5" is taken as an option, and the message says how to pass it as
        // an argument.
        QTest::newRow("xls-append port -5 reads as an option")
            << QStringList{"xls-append", "@", "1.2.3.4", "-5", "m", "c", "v", "d"}
            << "xls-append: unknown option '-5' (put -- before arguments that begin with '-')";

        // Numbers: one strict reading, blanks refused wherever they stand.
        QTest::newRow("bootimage leading blank") << QStringList{"bootimage", "a", "@", " 0x10", "1"}
                                                 << "bootimage: LOAD_ADDRESS ' 0x10' is not a number";
        QTest::newRow("bootimage trailing blank") << QStringList{"bootimage", "a", "@", "0x10 ", "1"}
                                                  << "bootimage: LOAD_ADDRESS '0x10 ' is not a number";
        QTest::newRow("bootimage bad hex") << QStringList{"bootimage", "a", "@", "16", "0xZZ"}
                                           << "bootimage: ENTRY_ADDRESS '0xZZ' is not a number";
        QTest::newRow("bootimage over 32 bits") << QStringList{"bootimage", "a", "@", "0x100000000", "1"}
                                                << "bootimage: LOAD_ADDRESS '0x100000000' is out of range (0x0 to 0xffffffff)";
        QTest::newRow("bootimage argument missing") << QStringList{"bootimage", "a", "@", "16"}
                                                    << "bootimage: ENTRY_ADDRESS is missing";
        QTest::newRow("bootimage argument too many") << QStringList{"bootimage", "a", "@", "16", "1", "x"}
                                                     << "bootimage: unexpected argument 'x'";
        // An exponent is not a number, as in parseWholeNumber's own tests.
        QTest::newRow("logo --logo-end") << QStringList{"logo", "p.jpg", "--logo-end", "1e3", "--work-dir", "@"}
                                         << "logo: --logo-end '1e3' is not a number";
        QTest::newRow("ping --timeout 0") << QStringList{"ping", "127.0.0.1", "--timeout", "0"}
                                          << "ping: --timeout '0' is out of range (1 to 600000)";
        QTest::newRow("search --wait x") << QStringList{"search", "--target", "127.0.0.1:9", "--wait", "x"}
                                         << "search: --wait 'x' is not a number";
        // A separate value beginning with '-' counts as missing; the message points to the
        // --wait=MS form.
        QTest::newRow("search --wait -1")
            << QStringList{"search", "--target", "127.0.0.1:9", "--wait", "-1"}
            << "search: --wait needs a value MS, not '-1' (write --wait=MS for a value that begins with '-')";
        QTest::newRow("qr --scale 0") << QStringList{"qr", "abc", "--png", "@", "--scale", "0"}
                                      << "qr: --scale '0' is out of range (1 to 20)";
        // --threads has its own message giving the range 0 to 64 and what 0 means.
        QTest::newRow("cramfs --threads 65") << QStringList{"cramfs", "--threads", "65", "a", "@"}
                                             << "cramfs: --threads takes a number from 0 (one per core) to 64, not '65'";

        // Options: a value that looks like an option, twice the same option, an unknown one.
        QTest::newRow("qr --png --png") << QStringList{"qr", "--png", "--png", "@"}
                                        << "qr: --png needs a value FILE, not '--png'";
        QTest::newRow("qr --png twice") << QStringList{"qr", "abc", "--png", "@", "--png", "@"}
                                        << "qr: --png is given more than once";
        QTest::newRow("zipdir --bogus") << QStringList{"zipdir", "--bogus", "a", "@"}
                                        << "zipdir: unknown option '--bogus'";
        QTest::newRow("same-to-pc argument") << QStringList{"same-to-pc", "x"} << "same-to-pc: unexpected argument 'x'";
        QTest::newRow("login without user") << QStringList{"login", "127.0.0.1", "34567"} << "login: USER is missing";
        // "administrator1" is fourteen bytes, three more than the eleven allowed.
        QTest::newRow("login user too long") << QStringList{"login", "127.0.0.1", "34567", "administrator1"}
                                             << "login: USER 'administrator1' is too long (at most 11 bytes)";
        QTest::newRow("check-update --user too long")
            << QStringList{"check-update", "127.0.0.1", "--user", "administrator1"}
            << "check-update: --user 'administrator1' is too long (at most 11 bytes)";
        // The line break in the value is shown as \x0a, so the message stays on one line.
        QTest::newRow("value with a control character") << QStringList{"login", "1.2.3.4\n5", "1", "u"}
                                                        << "login: ADDR '1.2.3.4\\x0a5'" + bad;
        // With no known command the message names the program itself.
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << "quillmark-cli: unknown command 'frobnicate'";
    }

    void refusedCommandLines()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const QString target = dir.filePath("refused");
        // Only an argument that is exactly "@" is replaced; the anchors keep other texts that
        // contain '@' as they are.
        args.replaceInStrings(QRegularExpression("^@$"), target);
        const ProcessRun run = runCli(args);
        QVERIFY2(run.finished, run.err.constData());
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QByteArray());
        // The message only has to appear in standard error; other lines may surround it.
        QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(!QFileInfo::exists(dir.filePath("--png")));
    }

    // "quillmark-cli COMMAND --help": the command's usage, options and arguments on standard
    // output, exit 0, nothing run.
    void helpPerCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("mentions");
        // Each row lists texts that the command's help must contain besides the usage line and the
        // common options.
        QTest::newRow("bootimage") << "bootimage" << QStringList{"IN OUT LOAD_ADDRESS ENTRY_ADDRESS", "0x hex"};
        QTest::newRow("check-update") << "check-update" << QStringList{"ADDR[:PORT]", "--user USER", "Password:"};
        QTest::newRow("cloudid") << "cloudid" << QStringList{"MAC"};
        QTest::newRow("cramfs") << "cramfs" << QStringList{"SRC IMAGE", "--list", "--threads N"};
        QTest::newRow("login") << "login" << QStringList{"ADDR PORT USER", "QUILLMARK_PASSWORD", "Password:"};
        QTest::newRow("logo") << "logo" << QStringList{"PICTURE", "--logo-start ADDR", "--work-dir DIR"};
        QTest::newRow("online-upgrade") << "online-upgrade"
                                        << QStringList{"ADDR[:PORT]...", "--user USER", "QUILLMARK_DATAFOLDER"};
        QTest::newRow("ping") << "ping" << QStringList{"ADDR", "--timeout MS"};
        QTest::newRow("qr") << "qr" << QStringList{"TEXT", "--png FILE", "--scale N"};
        QTest::newRow("reboot") << "reboot" << QStringList{"ADDR PORT USER", "QUILLMARK_PASSWORD"};
        QTest::newRow("reset") << "reset" << QStringList{"ADDR PORT USER", "QUILLMARK_PASSWORD"};
        QTest::newRow("same-to-pc") << "same-to-pc" << QStringList{"[options]"};
        QTest::newRow("search") << "search" << QStringList{"--target ADDR[:PORT]", "--wait MS"};
        QTest::newRow("xls-append") << "xls-append" << QStringList{"FILE IP PORT MAC CLOUDID VERSION DATE"};
        QTest::newRow("zipdir") << "zipdir" << QStringList{"DIR ARCHIVE"};
        // --version has no extra mentions; only the common checks apply to it.
        QTest::newRow("--version") << "--version" << QStringList{};
    }

    void helpPerCommand()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, mentions);
        // The long and the short form must give the same kind of output.
        for (const QString &help : QStringList{"--help", "-h"}) {
            const ProcessRun run = runCli({command, help});
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(run.err, QByteArray());
            const QString out = QString::fromUtf8(run.out);
            // Help starts with the usage line naming the command and ends nothing else: standard
            // error is empty and the exit status 0.
            QVERIFY2(out.startsWith("usage: quillmark-cli " + command + " [options]"), qPrintable(out));
            for (const QString &option : QStringList{"--help", "--verbose", "Options:"})
                QVERIFY2(out.contains(option), qPrintable(out));
            for (const QString &mention : mentions)
                QVERIFY2(out.contains(mention), qPrintable(mention + " in:\n" + out));
        }
        // After "--", --help is an argument like any other.
        if (command == "cloudid") {
            // cloudid takes "--help" after "--" as its argument, exits 0 and prints no usage.
            const ProcessRun run = runCli({command, "--", "--help"});
            QCOMPARE(run.exitCode, 0);
            QVERIFY(!run.out.startsWith("usage:"));
        }
    }

    // The list of commands: on standard output for --help, on standard error (exit 2) when no
    // command is given.
    void commandList()
    {
        ProcessRun run = runCli({"--help"});
        QCOMPARE(run.exitCode, 0);
        // The command list shows each command with its arguments, indented by two blanks.
        QVERIFY2(run.out.contains("  bootimage IN OUT LOAD_ADDRESS ENTRY_ADDRESS\n"), run.out.constData());
        QVERIFY(run.out.contains("quillmark-cli COMMAND --help"));
        // With no arguments the list goes to standard error with exit status 2.
        run = runCli({});
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains("  zipdir DIR ARCHIVE\n"));
    }

    // "--" ends the options: what follows is the text, even when it looks like an option.
    void doubleDashEndsOptions()
    {
        const QString png = dir.filePath("dash.png");
        // The text after "--" is "--scale", while the earlier --scale 4 is still read as an
        // option.
        const ProcessRun run = runCli({"qr", "--png", png, "--scale", "4", "--", "--scale"});
        QVERIFY2(run.succeeded(), run.err.constData());
        // Reading the picture back proves the QR text is the literal "--scale".
        QCOMPARE(zbarDecode(png), QByteArray("--scale"));
        // An option's value may begin with '-' when written --NAME=VALUE.
        const QString dashFile = dir.filePath("-odd.png");
        // The --NAME=VALUE form accepts a file name beginning with '-'.
        QVERIFY(runCli({"qr", "--png=" + dashFile, "x"}).succeeded());
        QVERIFY(QFileInfo::exists(dashFile));
    }

    // qr's text is data: every byte reaches the symbol as given, also bytes that are not UTF-8.
    void qrTakesRawBytes()
    {
        QByteArray data = "raw:";
        // The 128 bytes 0x80 to 0xFF are not valid UTF-8 on their own.
        for (int b = 0x80; b <= 0xFF; ++b)
            data += char(b);
        data += "\xc3\xa9 end";   // and valid UTF-8 beside them
        const QString png = dir.filePath("raw.png");
        ProcessOptions options;
        // runProcessBytes passes each argument as given bytes, so the text reaches the program
        // without any character-set conversion; the path is encoded the same way.
        const ProcessRun run = runProcessBytes(quillmarkCli(), {"qr", data, "--png", QFile::encodeName(png), "--scale", "4"}, options);
        QVERIFY2(run.succeeded(), run.err.constData());
        // The decoded bytes must equal the given ones exactly, invalid and valid UTF-8 alike.
        QCOMPARE(zbarDecode(png), data);
    }

    // A configuration file that cannot be used is reported once, naming it; the command runs.
    void configurationProblems_data()
    {
        // Except for these words, the content is written to the file as it is.
        QTest::addColumn<QByteArray>("content");   // "fifo": a FIFO; "missing": no file
        QTest::addColumn<QString>("problem");
        QTest::newRow("malformed") << QByteArray("[Device]\nSearchPort=9\nnot a setting\n")
                                   << ": line 3 is not a [section], key=value or ; comment;";
        QTest::newRow("section without ]") << QByteArray("[Device\nSearchPort=9\n")
                                           << ": line 1 is not a [section], key=value or ; comment;";
        QTest::newRow("missing") << QByteArray("missing") << ": does not exist; every setting takes its default";
        QTest::newRow("fifo") << QByteArray("fifo") << ": is not a regular file; every setting takes its default";
        QTest::newRow("folder") << QByteArray("folder") << ": is not a regular file; every setting takes its default";
        // One byte more than the 1048576 allowed, made of comment characters, so only the size can
        // be refused.
        QTest::newRow("too large") << QByteArray(1024 * 1024 + 1, ';')
                                   << ": is larger than 1048576 bytes; every setting takes its default";
    }

    void configurationProblems()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, problem);
        QTemporaryDir work;
        const QString path = work.filePath("Config.ini");
        if (content == "fifo") {
            // A FIFO with no writer blocks a reader that opens it; the elapsed-time check below
            // catches such a wait.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (content == "folder") {
            QVERIFY(QDir().mkdir(path));
        } else if (content != "missing") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(content), content.size());
        }
        QElapsedTimer timer;
        timer.start();
        // check-update reads the configuration for its server: with none, it stops at once.
        const ProcessRun run = runCli({"check-update", "127.0.0.1"},
                                      {"QUILLMARK_CONFIG=" + path, "QUILLMARK_UPDATESERVER"});
        QVERIFY2(run.finished, run.err.constData());
        QVERIFY2(timer.elapsed() < 20000, "a configuration file that cannot be used must not hold the program up");
        QCOMPARE(run.exitCode, 2);
        const QStringList lines = QString::fromUtf8(run.err).split('\n', Qt::SkipEmptyParts);
        // Exactly two lines: the configuration problem once, then the missing server.
        QCOMPARE(lines.size(), 2);
        // Everything before the problem text must be the program name and the file's path, so the
        // message names the file.
        QCOMPARE(lines[0].left(lines[0].indexOf(problem)), "quillmark-cli: " + path);
        QVERIFY2(lines[1].contains("no update server configured"), qPrintable(lines[1]));

        // Any command reports it, and runs.
        const ProcessRun cloud = runCli({"cloudid", "00:12:34:56:78:9a"}, {"QUILLMARK_CONFIG=" + path});
        QCOMPARE(cloud.exitCode, 0);
        // The command still runs and prints its 17-byte result.
        QCOMPARE(cloud.out.size(), 17);
        // Standard error holds the same configuration line, once, and nothing else.
        QCOMPARE(QString::fromUtf8(cloud.err), lines[0] + '\n');
    }

    // A clean configuration file says nothing.
    void cleanConfigurationIsSilent()
    {
        const QString path = dir.filePath("Clean.ini");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A comment, an empty line and a key with an empty value are all valid forms.
        file.write("; comment\n[Device]\nSearchPort=9\n\n[Online]\nUpdateServer=\n");
        file.close();
        const ProcessRun run = runCli({"cloudid", "00:12:34:56:78:9a"}, {"QUILLMARK_CONFIG=" + path});
        QCOMPARE(run.exitCode, 0);
        // No report at all, not even an empty line, for a file that can be used.
        QCOMPARE(run.err, QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestCliArguments)
#include "tst_cliarguments.moc"
