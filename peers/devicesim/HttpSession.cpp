/*
 * Serves HTTP/1.x requests over one TcpConnection stream by parsing them incrementally into
 * HttpRequest objects. Bytes collect in m_buffer, and the session moves from Head through Body to
 * Waiting, where the request has been handed to onRequest and awaits respond(). After a response
 * it goes back to Head, or to Closed when the connection is to end. onHead sees each head before
 * its body and can refuse it or cap the body size. Pipelined bytes stay buffered while Waiting and
 * are parsed after respond, so requests are answered strictly in order.
 */
#include "HttpSession.h"

#include <algorithm>
#include <cctype>

namespace {

// Lowercases bytewise through unsigned char so high bytes don't reach tolower as negative values.
std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Trims only spaces and tabs; text made of nothing else gives an empty string.
std::string trimmed(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Digits only, at most 18 of them; -1 otherwise.
qint64 decimal(const std::string &text)
{
    // Eighteen digits stay below the qint64 maximum (19 digits), so stoll cannot overflow.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoll(text);
}

}   // namespace

// Expects a lowercase name because readHead stores header names lowercased. A missing header gives
// an empty text.
std::string HttpRequest::header(const std::string &lowerName) const
{
    const auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
}

// Any status not listed gets the phrase "Status".
const char *HttpSession::reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

HttpSession::HttpSession(EventLoop &loop, std::shared_ptr<TcpConnection> connection)
    : m_loop(loop), m_connection(std::move(connection))
{
}

void HttpSession::start(HeadHandler onHead, RequestHandler onRequest, TcpConnection::CloseHandler onClose)
{
    m_onHead = std::move(onHead);
    m_onRequest = std::move(onRequest);
    // The callbacks hold only a weak reference, so the connection does not keep the session alive.
    // onClose still runs after the session is gone.
    std::weak_ptr<HttpSession> weak = shared_from_this();
    m_connection->startStream(
        [weak](const char *data, size_t size) {
            if (auto self = weak.lock())
                self->onBytes(data, size);
        },
        [weak, onClose](const std::string &why) {
            if (auto self = weak.lock())
                self->m_state = State::Closed;
            if (onClose)
                onClose(why);
        });
}

void HttpSession::onBytes(const char *data, size_t size)
{
    if (m_state == State::Closed)
        return;
    // A client that sends on while its request waits for an answer gets a bounded buffer.
    if (m_state == State::Waiting && size_t(m_buffer.size()) + size > kMaxHeadBytes + 1024 * 1024)
        return drop("sends on without waiting for answers");
    m_buffer.append(data, qsizetype(size));
    parse();
    if (m_state != State::Closed)
        m_connection->setStreamState(m_state == State::Body || (m_state == State::Head && !m_buffer.isEmpty()),
                                     size_t(m_buffer.capacity()), m_state == State::Body && size >= 1024);
}

void HttpSession::parse()
{
    // Loops so that several pipelined requests already in the buffer are handed on one after
    // another. It stops once a request is waiting for its answer.
    while (m_state == State::Head || m_state == State::Body) {
        if (m_state == State::Head && !readHead())
            return;
        if (m_state != State::Body)
            return;
        if (m_buffer.size() < m_contentLength)
            return;
        // Only the first Content-Length bytes form the body; anything after them belongs to the
        // next request.
        m_request.body = m_buffer.left(qsizetype(m_contentLength));
        m_buffer.remove(0, qsizetype(m_contentLength));
        m_state = State::Waiting;
        m_connection->setStreamState(false, size_t(m_buffer.size()));
        m_onRequest(shared_from_this(), m_request);
    }
}

// Reads a whole head from the buffer when one is there: false while it is incomplete or when
// the connection was refused.
bool HttpSession::readHead()
{
    // The head ends at the first blank line. Without one, a buffer larger than kMaxHeadBytes is
    // refused with 431 rather than waited on.
    const int end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (size_t(m_buffer.size()) > kMaxHeadBytes)
            refuse(HttpResponse{431, {}, "request head too large\n", true});
        return false;
    }
    if (size_t(end) > kMaxHeadBytes) {
        refuse(HttpResponse{431, {}, "request head too large\n", true});
        return false;
    }
    const std::string head = m_buffer.left(end).toStdString();
    m_buffer.remove(0, end + 4);
    m_request = HttpRequest();
    m_request.peer = m_connection->peer();
    size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    // Splits at the first and last space. For example, "GET /a?b=1 HTTP/1.1" gives method "GET",
    // target "/a?b=1" and path "/a". A line with a single space has s1 == s2 and is refused.
    const size_t s1 = requestLine.find(' '), s2 = requestLine.rfind(' ');
    if (s1 == std::string::npos || s2 == s1 || requestLine.compare(s2 + 1, 7, "HTTP/1.") != 0) {
        refuse(HttpResponse{400, {}, "malformed request line\n", true});
        return false;
    }
    m_request.method = requestLine.substr(0, s1);
    m_request.target = requestLine.substr(s1 + 1, s2 - s1 - 1);
    m_request.path = m_request.target.substr(0, m_request.target.find('?'));
    // Only exactly "HTTP/1.1" keeps the connection open by default; a Connection header can change
    // that below.
    m_keepAlive = requestLine.substr(s2 + 1) == "HTTP/1.1";
    while (lineEnd != std::string::npos) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) {
            refuse(HttpResponse{400, {}, "malformed header line\n", true});
            return false;
        }
        // Repeated headers are joined with ", " into one value under the lowercased name.
        std::string &value = m_request.headers[lower(line.substr(0, colon))];
        value = value.empty() ? trimmed(line.substr(colon + 1)) : value + ", " + trimmed(line.substr(colon + 1));
    }
    const std::string connection = lower(m_request.header("connection"));
    if (connection == "close")
        m_keepAlive = false;
    else if (connection == "keep-alive")
        m_keepAlive = true;
    // Any Transfer-Encoding is refused, because the body is framed only by Content-Length.
    if (!m_request.header("transfer-encoding").empty()) {
        refuse(HttpResponse{501, {}, "chunked request bodies are not taken; send a Content-Length\n", true});
        return false;
    }
    const std::string lengthText = m_request.header("content-length");
    // No Content-Length means an empty body; decimal returns -1 for anything but 1 to 18 digits.
    m_contentLength = lengthText.empty() ? 0 : decimal(lengthText);
    if (m_contentLength < 0) {
        refuse(HttpResponse{400, {}, "malformed Content-Length\n", true});
        return false;
    }
    // The handler decides on the head alone. A refusal always closes the connection, whatever
    // close value the handler set.
    HeadVerdict verdict = m_onHead(m_request);
    if (verdict.refuse) {
        verdict.refusal.close = true;
        refuse(verdict.refusal);
        return false;
    }
    if (m_contentLength > verdict.maxBody) {
        refuse(HttpResponse{413, {}, "request body too large\n", true});
        return false;
    }
    // The interim 100 reply lets a client that waits for it go on to send the body.
    if (lower(m_request.header("expect")) == "100-continue")
        m_connection->send("HTTP/1.1 100 Continue\r\n\r\n");
    m_state = State::Body;
    return true;
}

// Clears the buffer so no pipelined data is parsed. Forcing close makes send switch the state to
// Closed after Waiting.
void HttpSession::refuse(HttpResponse response)
{
    response.close = true;
    m_state = State::Waiting;
    m_buffer.clear();
    send(response);
}

void HttpSession::respond(HttpResponse response, int delayMs)
{
    // Ignored unless a request is waiting, so a second answer to the same request, or one after
    // close, is dropped.
    if (m_state != State::Waiting)
        return;
    if (delayMs > 0) {
        std::weak_ptr<HttpSession> weak = shared_from_this();
        // The delayed call holds a weak reference and does nothing if the session is gone by then.
        m_loop.after(delayMs, [weak, response] {
            if (auto self = weak.lock())
                self->respond(response, 0);
        });
        return;
    }
    if (!m_keepAlive)
        response.close = true;
    send(response);
    if (response.close || m_state == State::Closed)
        return;
    // Going back to Head and parsing picks up requests that arrived while this one was being
    // answered.
    m_state = State::Head;
    parse();
}

void HttpSession::drop(const std::string &why)
{
    m_state = State::Closed;
    m_connection->close(why);
}

// Always writes Content-Length from the body size, so the client can frame the response even on a
// kept-alive connection.
void HttpSession::send(const HttpResponse &response)
{
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    if (response.close)
        head += "Connection: close\r\n";
    head += "\r\n";
    m_connection->send(QByteArray::fromStdString(head) + response.body);
    // closeWhenSent lets the queued response go out before the connection ends.
    if (response.close) {
        m_state = State::Closed;
        m_connection->closeWhenSent("answered and closed");
    }
}
