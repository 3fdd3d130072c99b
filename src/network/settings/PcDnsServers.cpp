/*
 * Collects the PC's IPv4 DNS servers from a resolver file, putting the servers of an upstream file
 * in place of loopback entries. setting picks each path from an environment variable, else
 * Config.ini, else a default. readBounded reads at most kMaxFileBytes and gives empty bytes for an
 * empty path or an unreadable file. nameserversOf parses the lines, and pcDnsServers merges them
 * in order without repeats.
 */
#include "network/settings/PcDnsServers.h"

#include "app/AppConfig.h"
#include "network/settings/SettingsValues.h"

#include <QFile>

namespace {

constexpr qint64 kMaxFileBytes = 64 * 1024;   // resolver files are a few lines

QString setting(const char *key, const char *defaultPath)
{
    // Key "ResolvConf" gives the variable QUILLMARK_RESOLVCONF; a set variable wins over the
    // config value even when it is empty.
    const QByteArray environment = "QUILLMARK_" + QByteArray(key).toUpper();
    if (qEnvironmentVariableIsSet(environment.constData()))
        return qEnvironmentVariable(environment.constData());
    return configValue(QStringLiteral("Network/") + QLatin1String(key), QLatin1String(defaultPath))
        .toString();
}

QByteArray readBounded(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    // Text past the first kMaxFileBytes is dropped.
    return file.read(kMaxFileBytes);
}

bool isLoopback(Ipv4Word address)
{
    return address >> 24 == 127;
}

}   // namespace

ResolverFiles resolverFiles()
{
    return {setting("ResolvConf", "/etc/resolv.conf"),
            setting("UpstreamResolvConf", "/run/systemd/resolve/resolv.conf")};
}

QList<Ipv4Word> nameserversOf(const QByteArray &text)
{
    QList<Ipv4Word> servers;
    for (const QByteArray &rawLine : text.split('\n')) {
        // simplified() trims and turns runs of tabs and spaces into one space, so the split below
        // sees the keyword and the address as words 0 and 1.
        const QByteArray line = rawLine.simplified();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';'))
            continue;
        const QList<QByteArray> words = line.split(' ');
        Ipv4Word address = 0;
        // IPv6 servers fail parseAddressField and other keywords fail the test, so both are
        // dropped; words after the address are ignored.
        if (words.size() >= 2 && words[0] == "nameserver"
            && parseAddressField(QString::fromLatin1(words[1]), &address))
            servers << address;
    }
    return servers;
}

QList<Ipv4Word> pcDnsServers(const ResolverFiles &files)
{
    QList<Ipv4Word> servers;
    bool upstreamAdded = false;
    for (const Ipv4Word server : nameserversOf(readBounded(files.resolvConf))) {
        if (!isLoopback(server)) {
            if (!servers.contains(server))
                servers << server;
            continue;
        }
        if (upstreamAdded)
            continue;
        upstreamAdded = true;
        for (const Ipv4Word upstream : nameserversOf(readBounded(files.upstreamResolvConf))) {
            if (!isLoopback(upstream) && !servers.contains(upstream))
                servers << upstream;
        }
    }
    return servers;
}
