#include "devices/onvif/OnvifUrl.h"

#include "base/Socket.h"

#include <algorithm>
#include <cstring>

const char kOnvifDefaultPath[] = "/onvif/device_service";

namespace {

constexpr int kMaxPathLength = 1024;

bool isPlainPathCharacter(QChar c)
{
    // RFC 3986 path characters (unreserved, sub-delims, ':', '@', '/') and percent escapes.
    static const QString allowed = QStringLiteral("-._~!$&'()*+,;=:@/%");
    // Only ASCII is allowed, since isLetterOrNumber alone would also admit non-ASCII letters.
    return c.unicode() < 128 && (c.isLetterOrNumber() || allowed.contains(c));
}

// host[:port][/path] after the scheme.
bool parseAuthorityAndPath(const QString &rest, uint16_t defaultPort, OnvifAddress *out,
                           QString *problem)
{
    // The authority ends at the first slash; everything from that slash on is the path.
    const int slash = rest.indexOf(QLatin1Char('/'));
    const QString authority = slash < 0 ? rest : rest.left(slash);
    const QString path = slash < 0 ? QString::fromLatin1(kOnvifDefaultPath) : rest.mid(slash);
    // User info is refused outright rather than parsed.
    if (authority.contains(QLatin1Char('@'))) {
        *problem = QStringLiteral("a user name does not belong in the address (give it as USER)");
        return false;
    }
    proto::Endpoint endpoint;
    if (authority.isEmpty() || !proto::Endpoint::parse(authority.toStdString(), defaultPort, &endpoint)) {
        *problem = QStringLiteral("the host must be an IPv4 address a.b.c.d with an optional port 1-65535");
        return false;
    }
    if (path.contains(QLatin1Char('?')) || path.contains(QLatin1Char('#'))) {
        *problem = QStringLiteral("the path may have no query or fragment");
        return false;
    }
    if (path.size() > kMaxPathLength || !std::all_of(path.begin(), path.end(), isPlainPathCharacter)) {
        *problem = QStringLiteral("the path holds characters an address may not");
        return false;
    }
    out->host = QString::fromStdString(endpoint.addressText());
    out->port = endpoint.port;
    out->path = path == QLatin1String("/") ? QString::fromLatin1(kOnvifDefaultPath) : path;
    return true;
}

}   // namespace

QString OnvifAddress::serviceUrl() const
{
    return QStringLiteral("%1://%2:%3%4").arg(https ? "https" : "http", host).arg(port).arg(path);
}

QString OnvifAddress::text() const
{
    return QStringLiteral("onvif://%1:%2%3").arg(host).arg(port).arg(path);
}

bool isOnvifUrl(const QString &text)
{
    return text.startsWith(QLatin1String("onvif://"), Qt::CaseInsensitive);
}

bool parseOnvifUrl(const QString &text, OnvifAddress *out, QString *problem)
{
    if (!isOnvifUrl(text)) {
        *problem = QStringLiteral("not an onvif://HOST[:PORT][/PATH] address");
        return false;
    }
    OnvifAddress address;
    // The port defaults to kOnvifDefaultPort when the address names none.
    if (!parseAuthorityAndPath(text.mid(int(strlen("onvif://"))), kOnvifDefaultPort, &address, problem))
        return false;
    *out = address;
    return true;
}

bool parseServiceUrl(const QString &text, OnvifAddress *out)
{
    const QString trimmed = text.trimmed();
    OnvifAddress address;
    QString rest;
    if (trimmed.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
        rest = trimmed.mid(7);
    } else if (trimmed.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        rest = trimmed.mid(8);
        address.https = true;
    } else {
        return false;
    }
    QString problem;
    // Without a port, the scheme's default applies: 80 for http, 443 for https.
    if (!parseAuthorityAndPath(rest, address.https ? 443 : 80, &address, &problem))
        return false;
    if (!rest.contains(QLatin1Char('/')))
        address.path = QStringLiteral("/");
    *out = address;
    return true;
}
