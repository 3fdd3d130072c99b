#pragma once
// Reading a SOAP answer from an ONVIF device: the body's first element as a small tree, or the
// fault the device sent. Everything read is bounded, so a hostile or broken device cannot make
// the reader hold more than a few megabytes or recurse without end.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

constexpr int kMaxSoapAnswerBytes = 1024 * 1024;   // larger answers are refused unread
constexpr int kMaxSoapElements = 20000;
constexpr int kMaxSoapDepth = 40;          // counted from the envelope
constexpr int kMaxSoapTextLength = 8192;   // characters of one element's text

struct SoapNode {
    QString ns;     // namespace URI
    QString name;   // local name
    QString text;   // the element's own character data, trimmed
    std::vector<SoapNode> children;
    std::vector<std::pair<QString, QString>> attributes;   // local name, value

    // The first child with this local name (any namespace), or nullptr.
    const SoapNode *child(const QString &localName) const;
    // The node at the end of a path of local names ("IPv4/Config/DHCP"), or nullptr.
    const SoapNode *at(const QString &path) const;
    // Its text, empty when there is no such node.
    QString textAt(const QString &path) const;
    std::vector<const SoapNode *> childrenNamed(const QString &localName) const;
    QString attribute(const QString &localName) const;
};

struct SoapFault {
    QString code;           // local part of Code/Value: "Sender", "Receiver", ...
    QStringList subcodes;   // local parts of the Subcode values, outermost first
    QString reason;         // the first Reason text, trimmed and bounded

    bool hasSubcode(const QString &localName) const { return subcodes.contains(localName); }
};

struct SoapAnswer {
    enum Kind { Malformed,
                Body,
                Fault };
    Kind kind = Malformed;
    QString problem;   // Malformed: what was wrong, in English
    SoapNode body;     // Body: the body's first element
    SoapFault fault;   // Fault
};

// Reads a SOAP 1.2 (or 1.1) envelope. Malformed for anything that is not well-formed XML, has a
// document type declaration or entity references, is larger than kMaxSoapAnswerBytes, or passes
// any of the bounds above.
SoapAnswer readSoapAnswer(const QByteArray &bytes);
