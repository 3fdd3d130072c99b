// OnvifSession: the media service (profiles, stream and snapshot addresses) and the snapshot.
#include "devices/onvif/OnvifSession.h"

#include "devices/onvif/SoapRequest.h"
#include "devices/sdk/DeviceSdk.h"

#include <QUrl>

namespace {

// The action URI is the media namespace, a "/" and the operation name.
QString mediaAction(const char *name)
{
    return onvifns::kMedia + QLatin1Char('/') + QLatin1String(name);
}

}   // namespace

int OnvifSession::getProfiles(std::vector<OnvifProfile> *out)
{
    SoapNode answer;
    const int result = call(mediaAction("GetProfiles"), nullptr, &answer, true, mediaUrl());
    if (result <= 0)
        return result;
    // out is cleared only after the call succeeded, so a failed call leaves the caller's list
    // untouched. Profiles beyond kMaxOnvifListItems are dropped without an error.
    out->clear();
    for (const SoapNode *profile : answer.childrenNamed(QStringLiteral("Profiles")))
        if (int(out->size()) < kMaxOnvifListItems)
            out->push_back(OnvifProfile{profile->attribute(QStringLiteral("token")), profile->textAt(QStringLiteral("Name"))});
    return 1;
}

int OnvifSession::getStreamUri(const QString &profileToken, QString *uri)
{
    SoapNode answer;
    const int result = call(
        mediaAction("GetStreamUri"), [&](QXmlStreamWriter &xml) {
            xml.writeStartElement(onvifns::kMedia, QStringLiteral("StreamSetup"));
            xml.writeTextElement(onvifns::kSchema, QStringLiteral("Stream"), QStringLiteral("RTP-Unicast"));
            xml.writeStartElement(onvifns::kSchema, QStringLiteral("Transport"));
            xml.writeTextElement(onvifns::kSchema, QStringLiteral("Protocol"), QStringLiteral("RTSP"));
            xml.writeEndElement();
            xml.writeEndElement();
            xml.writeTextElement(onvifns::kMedia, QStringLiteral("ProfileToken"), profileToken);
        },
        &answer, true, mediaUrl());
    if (result <= 0)
        return result;
    *uri = answer.textAt(QStringLiteral("MediaUri/Uri"));
    // On this failure *uri still holds the rejected value. The prefix check ignores case.
    if (!uri->startsWith(QLatin1String("rtsp://"), Qt::CaseInsensitive))
        return fail(ONVIF_BAD_ANSWER, QStringLiteral("GetStreamUri: \"%1\" is no rtsp:// address").arg(uri->left(200)));
    return 1;
}

int OnvifSession::getSnapshotUri(const QString &profileToken, QString *uri)
{
    SoapNode answer;
    const int result = call(
        mediaAction("GetSnapshotUri"), [&](QXmlStreamWriter &xml) {
            // The snapshot address is not checked here. fetchSnapshot checks it through
            // deviceTransferUrl.
            xml.writeTextElement(onvifns::kMedia, QStringLiteral("ProfileToken"), profileToken);
        },
        &answer, true, mediaUrl());
    if (result <= 0)
        return result;
    *uri = answer.textAt(QStringLiteral("MediaUri/Uri"));
    return 1;
}

int OnvifSession::getStreams(std::vector<OnvifStream> *out)
{
    // Takes the session lock itself and makes one GetStreamUri call per profile. getProfiles and
    // getStreamUri do not lock.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<OnvifProfile> profiles;
    int result = getProfiles(&profiles);
    if (result <= 0)
        return result;
    out->clear();
    for (const OnvifProfile &profile : profiles) {
        OnvifStream stream{profile.token, profile.name, QString()};
        // The first failure stops the loop, leaving out with only the streams read before it.
        if ((result = getStreamUri(profile.token, &stream.uri)) <= 0)
            return result;
        out->push_back(stream);
    }
    return succeed();
}

bool OnvifSession::deviceTransferUrl(const QString &text, QUrl *out) const
{
    QUrl url(text, QUrl::StrictMode);
    // Strict parsing, http or https only, and user info is refused. Credentials are only ever sent
    // through Digest.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        || !url.userInfo().isEmpty())
        return false;
    url.setHost(m_service.host);
    *out = url;
    return true;
}

OnvifHttpRequest OnvifSession::transferRequest(const QUrl &url, OnvifHttpRequest::Kind kind) const
{
    OnvifHttpRequest request = baseRequest(url.toString());
    request.kind = kind;
    request.digestUser = m_user;
    request.digestPassword = m_password;
    // A pin means nothing over plain http, so it is cleared there.
    if (url.scheme() != QLatin1String("https"))
        request.pinnedKey.clear();
    return request;
}

int OnvifSession::transferOutcome(const OnvifHttpAnswer &answer, const QString &what)
{
    switch (answer.outcome) {
    case OnvifHttpAnswer::Ok:
        // libcurl reports Ok for any HTTP status, so a refused login has to be read from the
        // status here.
        if (answer.status == 401)
            return fail(SDK_LOGIN_BAD_PASSWORD, QStringLiteral("%1 refused the credentials").arg(what));
        return 1;
    case OnvifHttpAnswer::TooLarge:
        return fail(ONVIF_BAD_ANSWER, QStringLiteral("the answer to %1 is too large").arg(what));
    case OnvifHttpAnswer::Timeout:
        return fail(SDK_TIMEOUT, QStringLiteral("%1 stalled").arg(what));
    case OnvifHttpAnswer::Refused:
        return fail(SDK_LOGIN_NO_DEVICE, QStringLiteral("nothing answers %1").arg(what));
    case OnvifHttpAnswer::KeyMismatch:
        return fail(SDK_LOGIN_KEY_CHANGED, QStringLiteral("%1 shows another key").arg(what));
    case OnvifHttpAnswer::Cancelled:
        return fail(ONVIF_CANCELLED, QStringLiteral("stopped"));
    case OnvifHttpAnswer::Failed:
        break;
    }
    // Failed and any other outcome become a network error carrying libcurl's text.
    return fail(SDK_NETWORK_ERROR, answer.error);
}

int OnvifSession::fetchSnapshot(const QString &uriText, QByteArray *jpeg)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    QUrl uri;
    if (!deviceTransferUrl(uriText, &uri))
        return fail(ONVIF_BAD_ANSWER, QStringLiteral("\"%1\" is no http(s) snapshot address").arg(uriText.left(200)));
    OnvifHttpRequest request = transferRequest(uri, OnvifHttpRequest::Get);
    request.totalMs = m_timeouts.snapshotMs;
    // The timeout and size cap for snapshots come from the session's limits, not the request
    // defaults.
    request.maxAnswerBytes = kMaxSnapshotBytes;
    const OnvifHttpAnswer answer = m_http.exchange(request);
    const int result = transferOutcome(answer, QStringLiteral("the snapshot fetch"));
    if (result <= 0)
        return result;
    // Only exactly 200 is accepted, and other 2xx codes fail too.
    if (answer.status != 200)
        return fail(ONVIF_HTTP_ERROR, QStringLiteral("the snapshot address answered HTTP status %1").arg(answer.status));
    // A JPEG starts with the SOI marker, whatever the Content-Type says.
    if (!answer.body.startsWith("\xFF\xD8"))
        return fail(ONVIF_BAD_ANSWER, QStringLiteral("the snapshot is no JPEG picture"));
    *jpeg = answer.body;
    return succeed();
}
