// wsdresponder: answers WS-Discovery Probes for the ONVIF devices of a JSON file, unicast to
// whoever probed. See docs/wsdresponder.md.
#include "WsdMessages.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Set by the SIGTERM and SIGINT handlers. The receive loop reads it at least every 200 ms, when
// poll times out.
volatile std::sig_atomic_t g_stop = 0;

bool readEndpoint(const QString &text, in_addr *address, uint16_t *port)
{
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const uint value = text.mid(colon + 1).toUInt(&ok);
    if (colon < 0 || !ok || value > 65535)
        return false;
    *port = uint16_t(value);
    return inet_pton(AF_INET, text.left(colon).toLatin1().constData(), address) == 1;
}

bool readDevices(const QString &path, std::vector<AnnouncedDevice> *devices, QString *problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    QJsonParseError error;
    // At most 1 MiB of the file is read and parsed, and anything but a top-level array is refused.
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(1024 * 1024), &error);
    if (!doc.isArray()) {
        *problem = path + QStringLiteral(": not a JSON array of devices ") + error.errorString();
        return false;
    }
    for (const QJsonValue &value : doc.array()) {
        // A non-object entry becomes an empty object and so fails on the missing endpoint below. A
        // missing or non-string types falls back to the network video transmitter type, while
        // missing scopes or xaddrs stay empty.
        const QJsonObject o = value.toObject();
        AnnouncedDevice device;
        device.endpoint = o.value(QStringLiteral("endpoint")).toString();
        device.types = o.value(QStringLiteral("types")).toString(QStringLiteral("dn:NetworkVideoTransmitter"));
        device.scopes = o.value(QStringLiteral("scopes")).toString();
        device.xaddrs = o.value(QStringLiteral("xaddrs")).toString();
        // One device without an endpoint fails the whole file, though devices pushed before it
        // stay in *devices.
        if (device.endpoint.isEmpty()) {
            *problem = path + QStringLiteral(": a device without \"endpoint\"");
            return false;
        }
        devices->push_back(device);
    }
    return true;
}

void sendTo(int fd, const QByteArray &data, const sockaddr_in &to)
{
    // The result of sendto is not checked.
    sendto(fd, data.constData(), size_t(data.size()), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
}

}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser line;
    line.setApplicationDescription(QStringLiteral("Answers WS-Discovery Probes for the ONVIF devices of a JSON file."));
    line.addHelpOption();
    line.addOptions({
        {QStringLiteral("listen"), QStringLiteral("where to receive Probes (0.0.0.0:3702)"), QStringLiteral("ADDRESS:PORT"),
         QStringLiteral("0.0.0.0:3702")},
        {QStringLiteral("join"), QStringLiteral("join the multicast GROUP on the interface of ADDRESS"),
         QStringLiteral("GROUP@ADDRESS")},
        {QStringLiteral("devices"), QStringLiteral("the devices: a JSON array of {endpoint, types, scopes, xaddrs}"),
         QStringLiteral("FILE")},
        {QStringLiteral("per-answer"), QStringLiteral("devices per ProbeMatches answer (1)"), QStringLiteral("N"),
         QStringLiteral("1")},
        {QStringLiteral("noise"), QStringLiteral("before the answers, send a datagram that is not XML and an answer to "
                                                 "another probe naming the device urn:uuid:foreign")},
        {QStringLiteral("log"), QStringLiteral("append one line per Probe received to FILE"), QStringLiteral("FILE")},
    });
    line.process(app);
    QTextStream err(stderr);

    in_addr listenAddress{};
    uint16_t port = 0;
    if (!readEndpoint(line.value(QStringLiteral("listen")), &listenAddress, &port)) {
        err << "wsdresponder: --listen needs ADDRESS:PORT\n";
        return 2;
    }
    std::vector<AnnouncedDevice> devices;
    QString problem;
    // problem stays empty when --devices is not given, which selects the generic message;
    // otherwise readDevices' own text is printed.
    if (!line.isSet(QStringLiteral("devices")) || !readDevices(line.value(QStringLiteral("devices")), &devices, &problem)) {
        err << "wsdresponder: " << (problem.isEmpty() ? QStringLiteral("--devices FILE is needed") : problem) << "\n";
        return 2;
    }
    bool ok = false;
    const int perAnswer = line.value(QStringLiteral("per-answer")).toInt(&ok);
    // Usage errors exit with 2, while socket errors below exit with 1.
    if (!ok || perAnswer < 1) {
        err << "wsdresponder: --per-answer needs a number from 1\n";
        return 2;
    }

    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr = listenAddress;
    at.sin_port = htons(port);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0) {
        err << "wsdresponder: cannot listen on " << line.value(QStringLiteral("listen")) << "\n";
        return 1;
    }
    if (line.isSet(QStringLiteral("join"))) {
        // --join takes GROUP@ADDRESS: the multicast group, and the local address whose interface
        // joins it. A part that does not parse, or a refused membership, ends the program with 1.
        const QStringList parts = line.value(QStringLiteral("join")).split(QLatin1Char('@'));
        ip_mreq group{};
        if (parts.size() != 2 || inet_pton(AF_INET, parts[0].toLatin1().constData(), &group.imr_multiaddr) != 1
            || inet_pton(AF_INET, parts[1].toLatin1().constData(), &group.imr_interface) != 1
            || setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group) != 0) {
            err << "wsdresponder: cannot join " << line.value(QStringLiteral("join")) << "\n";
            return 1;
        }
    }
    socklen_t atLength = sizeof at;
    // Reads back the bound address, so the ready line shows the real port when --listen asked for
    // port 0.
    getsockname(fd, reinterpret_cast<sockaddr *>(&at), &atLength);
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::printf("wsdresponder ready: %s:%u, %zu devices\n", inet_ntoa(at.sin_addr), ntohs(at.sin_port), devices.size());
    std::fflush(stdout);

    // Opened only with --log. If opening fails, isOpen stays false and nothing is logged.
    QFile log(line.value(QStringLiteral("log")));
    if (line.isSet(QStringLiteral("log")))
        log.open(QIODevice::Append | QIODevice::Text);
    int messageNumber = 0;
    // 65536 bytes hold any UDP datagram, so none is cut short.
    std::vector<char> buffer(65536);
    while (!g_stop) {
        pollfd p{fd, POLLIN, 0};
        // The 200 ms timeout lets the loop see g_stop. An interrupted poll returns -1 and also
        // lands here.
        if (poll(&p, 1, 200) <= 0)
            continue;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (n <= 0)
            continue;
        Probe probe;
        const bool isProbe = readProbe(QByteArray(buffer.data(), int(n)), &probe);
        if (log.isOpen()) {
            log.write(QStringLiteral("%1 from %2:%3\n")
                          .arg(isProbe ? QStringLiteral("probe ") + probe.messageId : QStringLiteral("not a probe"),
                               QString::fromLatin1(inet_ntoa(from.sin_addr)))
                          .arg(ntohs(from.sin_port))
                          .toUtf8());
            log.flush();
        }
        if (!isProbe)
            continue;
        // --noise sends two datagrams before the real answers: one that is not XML, and a
        // ProbeMatches whose RelatesTo differs from this probe's MessageID and which names a
        // device not in the file. It uses up a message number like any answer.
        if (line.isSet(QStringLiteral("noise"))) {
            sendTo(fd, QByteArray("\x01\x02 not xml <<<", 15), from);
            AnnouncedDevice foreign{QStringLiteral("urn:uuid:foreign"), QStringLiteral("dn:NetworkVideoTransmitter"),
                                    QStringLiteral("onvif://www.onvif.org/name/Foreign"),
                                    QStringLiteral("http://10.99.0.1/onvif/device_service")};
            sendTo(fd, probeMatches(QStringLiteral("uuid:00000000-0000-4000-8000-000000000000"), {foreign}, ++messageNumber),
                   from);
        }
        // Matching devices go out in answers of perAnswer devices each, and the message number
        // rises by one per answer. With 5 matches and --per-answer 2, the answers hold 2, 2 and 1
        // devices. No match means no answer at all.
        std::vector<AnnouncedDevice> batch;
        for (const AnnouncedDevice &device : devices) {
            if (!deviceMatches(device, probe))
                continue;
            batch.push_back(device);
            if (int(batch.size()) == perAnswer) {
                sendTo(fd, probeMatches(probe.messageId, batch, ++messageNumber), from);
                batch.clear();
            }
        }
        if (!batch.empty())
            sendTo(fd, probeMatches(probe.messageId, batch, ++messageNumber), from);
    }
    close(fd);
    return 0;
}
