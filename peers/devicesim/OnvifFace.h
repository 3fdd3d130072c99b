#pragma once
// The ONVIF face of a simulated device: its device and media services over HTTP (and HTTPS with
// the device's own key when it has an https port), the firmware upload and the snapshot, on the
// device's HTTP port. It works on the device's own state, so what ONVIF changes our protocol
// sees, and the other way round (docs/simulator.md, "ONVIF").
#include "EventLoop.h"
#include "HttpSession.h"
#include "Listener.h"
#include "OnvifAuth.h"
#include "SimSoap.h"

#include <map>
#include <memory>
#include <string>

class SimDevice;

class OnvifFace {
public:
    static constexpr size_t kMaxConnections = 32;
    static constexpr qint64 kMaxSoapBytes = 256 * 1024;

    OnvifFace(EventLoop &loop, SimDevice &device);
    ~OnvifFace();
    OnvifFace(const OnvifFace &) = delete;
    OnvifFace &operator=(const OnvifFace &) = delete;

    // Takes the listening sockets (an invalid one: that listener stays closed).
    void open(sim::Socket http, sim::Socket https);
    // Closes the listeners and every connection (a restart).
    void closeAll();
    // The device service's address for XAddrs: https when offered and preferred.
    std::string serviceUrl(bool https) const;

private:
    struct Call {
        std::shared_ptr<HttpSession> http;
        const HttpRequest *request;
        simsoap::Request soap;
        QString user;   // who asked (empty before authentication)
        bool tls;
    };

    void onAccept(sim::Socket socket, const sim::Endpoint &peer, bool tls);
    HttpSession::HeadVerdict onHead(HttpRequest &head);
    void onRequest(const std::shared_ptr<HttpSession> &http, HttpRequest &request, bool tls);
    void answerSoap(const std::shared_ptr<HttpSession> &http, const HttpRequest &request, bool tls);
    void answerUpload(const std::shared_ptr<HttpSession> &http, HttpRequest &request);
    void answerSnapshot(const std::shared_ptr<HttpSession> &http, const HttpRequest &request);
    // HTTP Digest of a request; a 401 answer when it is missing or wrong (then false).
    bool digestPasses(const std::shared_ptr<HttpSession> &http, const HttpRequest &request, QString *user);
    bool passwordOf(const QString &user, std::string *password) const;
    bool isAdministrator(const QString &user) const;

    void reply(Call &call, const QByteArray &body, int status = 200);
    void replyFault(Call &call, const char *code, std::vector<const char *> subcodes, const QString &reason);
    void dispatch(Call &call);
    // The operations (OnvifOperations.cpp), each answering call.
    void getSystemDateAndTime(Call &call);
    void setSystemDateAndTime(Call &call);
    void getDeviceInformation(Call &call);
    void getServices(Call &call);
    void getCapabilities(Call &call);
    void getScopes(Call &call);
    void getNetworkInterfaces(Call &call);
    void setNetworkInterfaces(Call &call);
    void getNetworkDefaultGateway(Call &call);
    void setNetworkDefaultGateway(Call &call);
    void getDns(Call &call);
    void setDns(Call &call);
    void getNtp(Call &call);
    void setNtp(Call &call);
    void getHostname(Call &call);
    void setHostname(Call &call);
    void getNetworkProtocols(Call &call);
    void setNetworkProtocols(Call &call);
    void systemReboot(Call &call);
    void setSystemFactoryDefault(Call &call);
    void getUsers(Call &call);
    void setUser(Call &call);
    void startFirmwareUpgrade(Call &call);
    void getProfiles(Call &call);
    void getProfile(Call &call);
    void getStreamUri(Call &call);
    void getSnapshotUri(Call &call);

    void log(const std::string &what) const;
    void logEvent(const std::string &kind, const std::string &what) const;

    EventLoop &m_loop;
    SimDevice &m_device;
    Listener m_http;
    Listener m_https;
    std::map<uint64_t, std::shared_ptr<HttpSession>> m_sessions;
    uint64_t m_nextSession = 1;
    OnvifAuth m_auth;
    std::map<std::string, EventLoop::Clock::time_point> m_uploadTokens;   // path -> issued
    QByteArray m_snapshot;                                                // made when first asked
    QString m_snapshotName;                                               // the name it shows
};
