/*
 * Parses SOAP 1.2 requests into an Element tree and writes SOAP 1.2 answers. readRequest streams
 * the XML with QXmlStreamReader, attaching elements under a stack of open ones while enforcing
 * limits on element count, depth and text length. It then checks the envelope and takes the body's
 * first element and an optional WS-Security UsernameToken. Element lookups match local names only,
 * without checking namespaces. answer() wraps a callback's body in an envelope that declares five
 * prefixes, and fault() builds on answer().
 */
#include "SimSoap.h"

#include <QXmlStreamReader>

namespace simsoap {

const char kEnvelope[] = "http://www.w3.org/2003/05/soap-envelope";
const char kDevice[] = "http://www.onvif.org/ver10/device/wsdl";
const char kMedia[] = "http://www.onvif.org/ver10/media/wsdl";
const char kSchema[] = "http://www.onvif.org/ver10/schema";
const char kErrors[] = "http://www.onvif.org/ver10/error";

namespace {

const char kSecurity[] = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
constexpr int kMaxElements = 4096;
constexpr int kMaxDepth = 32;
constexpr int kMaxText = 16384;

}   // namespace

// Returns the first direct child with this local name, whatever its namespace.
const Element *Element::find(const QString &localName) const
{
    for (const Element &c : children)
        if (c.name == localName)
            return &c;
    return nullptr;
}

// Splits names on '/' and walks one child per step. For "A/B" it finds A among this element's
// children, then B among A's. Any missing step returns nullptr.
const Element *Element::path(const QString &names) const
{
    const Element *at = this;
    for (const QString &step : names.split(QLatin1Char('/'))) {
        if (!(at = at->find(step)))
            return nullptr;
    }
    return at;
}

QString Element::textOf(const QString &names) const
{
    const Element *e = path(names);
    return e ? e->text : QString();
}

// Searches direct children only, in document order.
std::vector<const Element *> Element::all(const QString &localName) const
{
    std::vector<const Element *> out;
    for (const Element &c : children)
        if (c.name == localName)
            out.push_back(&c);
    return out;
}

// Returns an empty QString when the attribute is missing, so a missing attribute looks the same as
// an empty value.
QString Element::attribute(const QString &localName) const
{
    for (const auto &[n, v] : attributes)
        if (n == localName)
            return v;
    return QString();
}

bool readRequest(const QByteArray &bytes, Request *out, QString *why)
{
    QXmlStreamReader xml(bytes);
    Element root;
    // The stack holds pointers into the children vectors. They stay valid because only the
    // innermost open element's vector grows, and its earlier children have already been popped.
    std::vector<Element *> stack;
    int elements = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
            *why = QStringLiteral("document type declarations and entities are refused");
            return false;
        }
        if (token == QXmlStreamReader::StartElement) {
            // elements counts every start element. The depth test runs before the push, so at most
            // kMaxDepth elements are open at once.
            if (++elements > kMaxElements || int(stack.size()) >= kMaxDepth) {
                *why = QStringLiteral("too many or too deeply nested elements");
                return false;
            }
            Element *parent = stack.empty() ? &root : stack.back();
            parent->children.emplace_back();
            Element &e = parent->children.back();
            e.ns = xml.namespaceUri().toString();
            e.name = xml.name().toString();
            for (const auto &a : xml.attributes())
                e.attributes.emplace_back(a.name().toString(), a.value().toString());
            stack.push_back(&e);
        } else if (token == QXmlStreamReader::Characters && !stack.empty()) {
            // The limit applies to each element's accumulated text, summed over all its character
            // chunks.
            if (stack.back()->text.size() + xml.text().size() > kMaxText) {
                *why = QStringLiteral("a text is too long");
                return false;
            }
            stack.back()->text += xml.text();
        } else if (token == QXmlStreamReader::EndElement && !stack.empty()) {
            // Text is trimmed once, when the element closes. Text split around child elements is
            // joined first.
            stack.back()->text = stack.back()->text.trimmed();
            stack.pop_back();
        }
    }
    if (xml.hasError()) {
        *why = QStringLiteral("not well-formed XML: ") + xml.errorString();
        return false;
    }
    // Requires exactly one root element, named Envelope and in the SOAP 1.2 namespace. A SOAP 1.1
    // envelope fails here.
    if (root.children.size() != 1 || root.children[0].name != QLatin1String("Envelope")
        || root.children[0].ns != QLatin1String(kEnvelope)) {
        *why = QStringLiteral("not a SOAP 1.2 envelope");
        return false;
    }
    const Element &envelope = root.children[0];
    const Element *body = envelope.find(QStringLiteral("Body"));
    if (!body || body->children.empty()) {
        *why = QStringLiteral("no operation in the body");
        return false;
    }
    Request request;
    // A copy of the body's first child. Any further children of the body are ignored.
    request.operation = body->children[0];
    // Only Security is checked against its namespace; Header and UsernameToken are matched by
    // local name alone. If any part is missing, token.present stays false.
    if (const Element *header = envelope.find(QStringLiteral("Header")))
        if (const Element *security = header->find(QStringLiteral("Security")))
            if (security->ns == QLatin1String(kSecurity))
                if (const Element *token = security->find(QStringLiteral("UsernameToken"))) {
                    request.token.present = true;
                    request.token.user = token->textOf(QStringLiteral("Username"));
                    if (const Element *password = token->find(QStringLiteral("Password"))) {
                        request.token.password = password->text;
                        // The digest flag is set only when the Type attribute ends in
                        // #PasswordDigest; otherwise the password is taken as plain text.
                        request.token.digest = password->attribute(QStringLiteral("Type")).endsWith(QLatin1String("#PasswordDigest"));
                    }
                    request.token.nonce = QByteArray::fromBase64(token->textOf(QStringLiteral("Nonce")).toLatin1());
                    request.token.created = token->textOf(QStringLiteral("Created"));
                }
    *out = std::move(request);
    return true;
}

QByteArray answer(const std::function<void(QXmlStreamWriter &)> &writeBody)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    // The prefixes are declared before the root element is opened, so the writer places them all
    // on the Envelope element.
    xml.writeNamespace(QString::fromLatin1(kEnvelope), QStringLiteral("SOAP-ENV"));
    xml.writeNamespace(QString::fromLatin1(kDevice), QStringLiteral("tds"));
    xml.writeNamespace(QString::fromLatin1(kMedia), QStringLiteral("trt"));
    xml.writeNamespace(QString::fromLatin1(kSchema), QStringLiteral("tt"));
    xml.writeNamespace(QString::fromLatin1(kErrors), QStringLiteral("ter"));
    xml.writeStartElement(QString::fromLatin1(kEnvelope), QStringLiteral("Envelope"));
    xml.writeStartElement(QString::fromLatin1(kEnvelope), QStringLiteral("Body"));
    writeBody(xml);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

QByteArray fault(const char *code, const std::vector<const char *> &subcodes, const QString &reason)
{
    return answer([&](QXmlStreamWriter &xml) {
        const QString env = QString::fromLatin1(kEnvelope);
        xml.writeStartElement(env, QStringLiteral("Fault"));
        xml.writeStartElement(env, QStringLiteral("Code"));
        // The code is given the SOAP-ENV prefix, so "Sender" becomes SOAP-ENV:Sender. Subcodes are
        // written exactly as passed.
        xml.writeTextElement(env, QStringLiteral("Value"), QStringLiteral("SOAP-ENV:") + QLatin1String(code));
        // Each Subcode is nested inside the previous one: all are opened first, then all are
        // closed. For example, {"ter:InvalidArgVal", "ter:NoProfile"} gives a Subcode with value
        // ter:InvalidArgVal that contains a Subcode with value ter:NoProfile.
        for (const char *sub : subcodes) {
            xml.writeStartElement(env, QStringLiteral("Subcode"));
            xml.writeTextElement(env, QStringLiteral("Value"), QLatin1String(sub));
        }
        for (size_t i = 0; i < subcodes.size(); ++i)
            xml.writeEndElement();
        xml.writeEndElement();   // Code
        xml.writeStartElement(env, QStringLiteral("Reason"));
        xml.writeStartElement(env, QStringLiteral("Text"));
        xml.writeAttribute(QStringLiteral("xml:lang"), QStringLiteral("en"));
        xml.writeCharacters(reason);
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndElement();   // Fault
    });
}

}   // namespace simsoap
