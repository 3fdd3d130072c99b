#pragma once
// The simulator's own SOAP: reading the requests an ONVIF client sends (SOAP 1.2 envelopes with
// an optional WS-Security header) and writing answers and faults. It is written from the SOAP,
// WS-Security and ONVIF texts independently of Quillmark's client, so a misreading on one side
// shows up against the other.
#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>

#include <functional>
#include <memory>
#include <vector>

namespace simsoap {

extern const char kEnvelope[];   // SOAP 1.2
extern const char kDevice[];     // tds
extern const char kMedia[];      // trt
extern const char kSchema[];     // tt
extern const char kErrors[];     // ter

struct Element {
    QString ns, name, text;
    std::vector<std::pair<QString, QString>> attributes;
    std::vector<Element> children;

    const Element *find(const QString &name) const;    // first child by local name
    const Element *path(const QString &names) const;   // "A/B/C"
    QString textOf(const QString &names) const;        // "" when missing
    std::vector<const Element *> all(const QString &name) const;
    QString attribute(const QString &name) const;
};

struct UsernameToken {
    bool present = false;
    QString user;
    QString password;      // Base64 digest text (or the password for PasswordText)
    bool digest = false;   // Type ends in #PasswordDigest
    QByteArray nonce;      // decoded
    QString created;
};

struct Request {
    Element operation;   // the body's first element
    UsernameToken token;
};

// False (with *why) for anything that is not a SOAP 1.2 envelope with a body element; DTDs and
// entity references are refused; at most 4096 elements nested 32 deep.
bool readRequest(const QByteArray &xml, Request *out, QString *why);

// An answer envelope whose body writeBody fills.
QByteArray answer(const std::function<void(QXmlStreamWriter &)> &writeBody);
// A SOAP 1.2 fault: code "Sender" or "Receiver", subcodes such as "ter:NotAuthorized" (outermost
// first), a reason text.
QByteArray fault(const char *code, const std::vector<const char *> &subcodes, const QString &reason);

}   // namespace simsoap
