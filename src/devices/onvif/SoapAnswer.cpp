/*
 * Reads a device's SOAP answer in one streaming pass, builds a tree only from what lies inside the
 * Body, and refuses the input as soon as any bound is passed. readSoapAnswer fills a holder node
 * with the body's elements, then classifies the first one. A SOAP Fault is reduced by faultOf to
 * its code, subcodes and reason; anything else is handed out whole as the answer's body.
 * SoapNode's lookups match local names only, so callers find elements whatever prefix or namespace
 * the device used.
 */
#include "devices/onvif/SoapAnswer.h"

#include <QXmlStreamReader>

namespace {

const QString kSoap12 = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
const QString kSoap11 = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
constexpr int kMaxFaultReasonLength = 512;

bool isSoapNamespace(QStringView ns)
{
    return ns == kSoap12 || ns == kSoap11;
}

// Drops a namespace prefix: "env:Sender" gives "Sender", and with several colons only the part
// after the last one is kept.
QString localPart(const QString &qualifiedName)
{
    const int colon = qualifiedName.lastIndexOf(QLatin1Char(':'));
    return (colon < 0 ? qualifiedName : qualifiedName.mid(colon + 1)).trimmed();
}

// The answer's kind is left at its default, Malformed.
SoapAnswer malformed(const QString &problem)
{
    SoapAnswer answer;
    answer.problem = problem;
    return answer;
}

// SOAP 1.2: Code/Value, Code/Subcode/Value..., Reason/Text. SOAP 1.1: faultcode, faultstring.
SoapFault faultOf(const SoapNode &node)
{
    SoapFault fault;
    // A Code child marks SOAP 1.2. Each Subcode nests inside the one before it, so the loop walks
    // down until a level has none. Without Code, the SOAP 1.1 faultcode is read instead.
    if (const SoapNode *code = node.child(QStringLiteral("Code"))) {
        fault.code = localPart(code->textAt(QStringLiteral("Value")));
        for (const SoapNode *sub = code->child(QStringLiteral("Subcode")); sub;
             sub = sub->child(QStringLiteral("Subcode")))
            fault.subcodes << localPart(sub->textAt(QStringLiteral("Value")));
    } else {
        fault.code = localPart(node.textAt(QStringLiteral("faultcode")));
    }
    fault.reason = node.textAt(QStringLiteral("Reason/Text"));
    if (fault.reason.isEmpty())
        fault.reason = node.textAt(QStringLiteral("faultstring"));
    fault.reason = fault.reason.left(kMaxFaultReasonLength);
    return fault;
}

}   // namespace

const SoapNode *SoapNode::child(const QString &localName) const
{
    for (const SoapNode &c : children)
        if (c.name == localName)
            return &c;
    return nullptr;
}

// Splits the path on '/' and takes the first child at each step, so "IPv4/Config/DHCP" follows
// only the first IPv4 and the first Config. A missing step gives nullptr.
const SoapNode *SoapNode::at(const QString &path) const
{
    const SoapNode *node = this;
    for (const QStringView step : QStringView(path).split(QLatin1Char('/'))) {
        node = node->child(step.toString());
        if (!node)
            return nullptr;
    }
    return node;
}

QString SoapNode::textAt(const QString &path) const
{
    const SoapNode *node = at(path);
    return node ? node->text : QString();
}

// The pointers point into children and stay valid only while this node and its vectors are left
// unchanged.
std::vector<const SoapNode *> SoapNode::childrenNamed(const QString &localName) const
{
    std::vector<const SoapNode *> found;
    for (const SoapNode &c : children)
        if (c.name == localName)
            found.push_back(&c);
    return found;
}

QString SoapNode::attribute(const QString &localName) const
{
    for (const auto &[name, value] : attributes)
        if (name == localName)
            return value;
    return QString();
}

SoapAnswer readSoapAnswer(const QByteArray &bytes)
{
    if (bytes.size() > kMaxSoapAnswerBytes)
        return malformed(QStringLiteral("the answer is larger than %1 bytes").arg(kMaxSoapAnswerBytes));
    QXmlStreamReader xml(bytes);
    // The pointers in open stay valid. A parent gets a new child only after its previous child has
    // closed, so an emplace_back can move only closed siblings, never an element still held in
    // open.
    std::vector<SoapNode *> open;   // the elements being read inside the body, innermost last
    SoapNode body;                  // holds the body's elements
    int depth = 0, elements = 0;
    bool inBody = false, sawBody = false, sawEnvelope = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        switch (token) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return malformed(QStringLiteral("the answer declares a document type or entities"));
        case QXmlStreamReader::StartElement: {
            ++depth;
            // Every start element counts toward the limit, the header's included, and depth is
            // checked before anything is stored.
            if (++elements > kMaxSoapElements)
                return malformed(QStringLiteral("the answer has more than %1 elements").arg(kMaxSoapElements));
            if (depth > kMaxSoapDepth)
                return malformed(QStringLiteral("the answer nests deeper than %1 elements").arg(kMaxSoapDepth));
            if (depth == 1) {
                if (!isSoapNamespace(xml.namespaceUri()) || xml.name() != QLatin1String("Envelope"))
                    return malformed(QStringLiteral("the answer is no SOAP envelope"));
                sawEnvelope = true;
            } else if (depth == 2) {
                // Any second-level element other than Body, such as Header, turns inBody off, so
                // its content is skipped.
                inBody = isSoapNamespace(xml.namespaceUri()) && xml.name() == QLatin1String("Body");
                sawBody = sawBody || inBody;
            } else if (inBody) {
                SoapNode *parent = open.empty() ? &body : open.back();
                parent->children.emplace_back();
                SoapNode &node = parent->children.back();
                node.ns = xml.namespaceUri().toString();
                node.name = xml.name().toString();
                for (const QXmlStreamAttribute &a : xml.attributes())
                    node.attributes.emplace_back(a.name().toString(), a.value().left(kMaxSoapTextLength).toString());
                open.push_back(&node);
            }
            break;
        }
        case QXmlStreamReader::Characters:
            // Text may arrive in several chunks (around comments or CDATA), so the bound is
            // checked against the running total. Whitespace-only chunks are skipped, and the whole
            // text is trimmed when the element ends.
            if (inBody && !open.empty() && !xml.isWhitespace()) {
                SoapNode &node = *open.back();
                if (node.text.size() + xml.text().size() > kMaxSoapTextLength)
                    return malformed(QStringLiteral("a text of the answer is longer than %1 characters").arg(kMaxSoapTextLength));
                node.text += xml.text();
            }
            break;
        case QXmlStreamReader::EndElement:
            if (inBody && depth > 2 && !open.empty()) {
                open.back()->text = open.back()->text.trimmed();
                open.pop_back();
            }
            if (depth == 2)
                inBody = false;
            --depth;
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        return malformed(QStringLiteral("the answer is not well-formed XML (%1)").arg(xml.errorString()));
    if (!sawEnvelope || !sawBody || body.children.empty())
        return malformed(QStringLiteral("the answer has no SOAP body"));
    SoapAnswer answer;
    // Only the first body element is kept; it is moved out of the holder, which is then discarded.
    SoapNode &first = body.children.front();
    if (isSoapNamespace(first.ns) && first.name == QLatin1String("Fault")) {
        answer.kind = SoapAnswer::Fault;
        answer.fault = faultOf(first);
    } else {
        answer.kind = SoapAnswer::Body;
        answer.body = std::move(first);
    }
    return answer;
}
