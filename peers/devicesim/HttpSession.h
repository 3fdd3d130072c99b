#pragma once
// One HTTP/1.1 connection of a simulated device's web service (the ONVIF face): requests read
// from a TcpConnection in stream mode, one at a time, answered in order.
//
// What a client can make it hold is bounded: a request head of at most kMaxHeadBytes, a body of
// at most what the owner allows for the request (onHead), no chunked bodies. "Expect:
// 100-continue" is honoured: the owner may refuse (401, 413, ...) before the body is sent.
#include "EventLoop.h"
#include "TcpConnection.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct HttpRequest {
    std::string method;
    std::string target;                           // as sent: path and query
    std::string path;                             // without the query
    std::map<std::string, std::string> headers;   // names in lower case
    QByteArray body;
    sim::Endpoint peer;
    QString verifiedUser;   // set by the owner once it checked the credentials

    std::string header(const std::string &lowerName) const;
};

struct HttpResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    QByteArray body;
    bool close = false;   // close the connection once this is sent
};

class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    static constexpr size_t kMaxHeadBytes = 16 * 1024;

    // After the head: the largest body this request may have, or a refusal sent at once
    // (the connection then closes).
    struct HeadVerdict {
        qint64 maxBody = 0;
        bool refuse = false;
        HttpResponse refusal;
    };
    using HeadHandler = std::function<HeadVerdict(HttpRequest &head)>;
    // A whole request; the owner answers through respond(), now or later.
    using RequestHandler = std::function<void(const std::shared_ptr<HttpSession> &, HttpRequest &)>;

    HttpSession(EventLoop &loop, std::shared_ptr<TcpConnection> connection);
    void start(HeadHandler onHead, RequestHandler onRequest, TcpConnection::CloseHandler onClose);
    // Answers the current request after delayMs (0: now) and reads the next one.
    void respond(HttpResponse response, int delayMs = 0);
    // Drops the connection without an answer.
    void drop(const std::string &why);
    TcpConnection &connection() { return *m_connection; }

    static const char *reasonPhrase(int status);

private:
    void onBytes(const char *data, size_t size);
    void parse();
    bool readHead();
    void refuse(HttpResponse response);
    void send(const HttpResponse &response);

    EventLoop &m_loop;
    std::shared_ptr<TcpConnection> m_connection;
    HeadHandler m_onHead;
    RequestHandler m_onRequest;
    QByteArray m_buffer;
    enum class State { Head,
                       Body,
                       Waiting,
                       Closed } m_state = State::Head;
    HttpRequest m_request;
    qint64 m_contentLength = 0;
    bool m_keepAlive = true;
};
