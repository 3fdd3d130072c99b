// ProbeMatches answers and the devices each gives, written as the WS-Discovery texts describe
// them; and the Probe we send, read back as those texts describe it.
#include "base/Ipv4Address.h"
#include "devices/onvif/ProbeMatches.h"

#include <QXmlStreamReader>
#include <QtTest>

namespace {

// The MessageID of the Probe that every answer is checked against. answer() writes it into
// RelatesTo by default, and a reply relating to any other id yields no devices.
const char *const kProbeId = "uuid:0f5d604c-81ac-4abc-8010-51dbffad55f2";
// Source address handed to parseProbeMatches. The "missing XAddrs" row expects it to become the
// device address when a match carries no XAddrs.
constexpr uint32_t kSender = 0x0a020002;   // 10.2.0.2

// Builds one ProbeMatch. A null endpoint, xaddrs or scopes leaves that child element out
// altogether, which is how the rows test matches lacking each part; Types is always written.
QByteArray match(const QByteArray &endpoint, const QByteArray &xaddrs, const QByteArray &scopes)
{
    QByteArray m = "<d:ProbeMatch>";
    if (!endpoint.isNull())
        m += "<a:EndpointReference><a:Address>" + endpoint + "</a:Address></a:EndpointReference>";
    m += "<d:Types>dn:NetworkVideoTransmitter</d:Types>";
    if (!scopes.isNull())
        m += "<d:Scopes>" + scopes + "</d:Scopes>";
    if (!xaddrs.isNull())
        m += "<d:XAddrs>" + xaddrs + "</d:XAddrs>";
    return m + "<d:MetadataVersion>1</d:MetadataVersion></d:ProbeMatch>";
}

// Wraps the matches in a SOAP 1.2 envelope with the 2004/08 addressing and 2005/04 discovery
// namespaces. A null relatesTo still writes the RelatesTo element, only with empty text.
QByteArray answer(const QByteArray &matches, const QByteArray &relatesTo = kProbeId)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""
           " xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\""
           " xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\">"
           "<s:Header><a:MessageID>uuid:8e2b0f7a-1111-4222-8333-944455556666</a:MessageID>"
           "<a:RelatesTo>"
         + relatesTo + "</a:RelatesTo>"
                       "<a:To>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</a:To>"
                       "<a:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches</a:Action>"
                       "</s:Header><s:Body><d:ProbeMatches>"
         + matches + "</d:ProbeMatches></s:Body></s:Envelope>";
}

// Gives name Gate, hardware IPC-2130 and location yard in the expected lines; the type scope shows
// in no column.
const QByteArray kCamScopes = "onvif://www.onvif.org/type/video_encoder onvif://www.onvif.org/name/Gate "
                              "onvif://www.onvif.org/hardware/IPC-2130 onvif://www.onvif.org/location/yard";

// One line per device: endpoint | address | web address | name | hardware | location.
QStringList rows(const std::vector<OnvifDevice> &devices)
{
    // Flattens each device to one line so a whole parse compares as one QStringList; an empty
    // field leaves two spaces between separators, as in "|  |".
    QStringList out;
    for (const OnvifDevice &d : devices)
        out << QStringList{d.endpoint, ipv4Text(d.address), d.webAddress, d.name, d.hardware, d.location}
                   .join(QLatin1String(" | "));
    return out;
}

}   // namespace

class TestProbeMatches : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs one datagram with the lines its devices must flatten to; an empty list means
    // the parser must return no device at all for that datagram.
    void devicesOfAnswers_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("one camera")
            << answer(match("urn:uuid:cam-1", "http://10.2.0.7/onvif/device_service", kCamScopes))
            << QStringList{"urn:uuid:cam-1 | 10.2.0.7 | http://10.2.0.7/onvif/device_service | Gate | IPC-2130 | yard"};
        QTest::newRow("two devices in one answer")
            << answer(match("urn:uuid:cam-1", "http://10.2.0.7/onvif/device_service", kCamScopes)
                      + match("urn:uuid:nvr-2", "http://10.2.0.8:8080/onvif/device_service",
                              "onvif://www.onvif.org/name/NVR onvif://www.onvif.org/hardware/NVR0804"))
            << QStringList{"urn:uuid:cam-1 | 10.2.0.7 | http://10.2.0.7/onvif/device_service | Gate | IPC-2130 | yard",
                           "urn:uuid:nvr-2 | 10.2.0.8 | http://10.2.0.8:8080/onvif/device_service | NVR | NVR0804 | "};
        QTest::newRow("missing XAddrs: the sender's address, no web address")
            << answer(match("urn:uuid:cam-3", QByteArray(), kCamScopes))
            << QStringList{"urn:uuid:cam-3 | 10.2.0.2 |  | Gate | IPC-2130 | yard"};
        QTest::newRow("XAddrs: IPv6 and names passed over for the first IPv4 http address")
            << answer(match("urn:uuid:cam-4",
                            "http://[fe80::1]/onvif/device_service http://cam.local/onvif "
                            "ftp://10.2.0.9/x https://10.2.0.10/onvif/device_service http://10.2.0.11/",
                            QByteArray()))
            << QStringList{"urn:uuid:cam-4 | 10.2.0.10 | https://10.2.0.10/onvif/device_service |  |  | "};
        // Percent escapes are expected decoded as UTF-8 (%20 to a space, %2F to a slash, %25 to a
        // percent sign), &amp; read as &, and the location keeps everything after location/, slash
        // included.
        QTest::newRow("scopes with escaped characters")
            << answer(match("urn:uuid:cam-5", "http://10.2.0.12/onvif/device_service",
                            "onvif://www.onvif.org/name/Front%20Door%20%E2%84%962 "
                            "onvif://www.onvif.org/hardware/IPC%2F2130%25 "
                            "onvif://www.onvif.org/location/country/%E4%B8%AD%E5%9B%BD&amp;city"))
            << QStringList{QString::fromUtf8("urn:uuid:cam-5 | 10.2.0.12 | http://10.2.0.12/onvif/device_service"
                                             " | Front Door \u21162 | IPC/2130% | country/\u4e2d\u56fd&city")};
        QTest::newRow("a match without endpoint reference is skipped, the others kept")
            << answer(match(QByteArray(), "http://10.2.0.13/", kCamScopes)
                      + match("urn:uuid:cam-6", "http://10.2.0.14/", QByteArray()))
            << QStringList{"urn:uuid:cam-6 | 10.2.0.14 | http://10.2.0.14/ |  |  | "};
        // Expects the blanks around the id in RelatesTo to be trimmed before comparing, and SOAP
        // 1.1 with WS-Discovery 1.1 namespaces to be read like the 1.2 ones; with no Scopes the
        // name, hardware and location stay empty.
        QTest::newRow("SOAP 1.1 envelope and WS-Discovery 1.1 namespaces")
            << QByteArray("<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\""
                          " xmlns:w=\"http://www.w3.org/2005/08/addressing\""
                          " xmlns:d=\"http://docs.oasis-open.org/ws-dd/ns/discovery/2009/01\">"
                          "<e:Header><w:RelatesTo> ")
                   + kProbeId + " </w:RelatesTo></e:Header>"
                                "<e:Body><d:ProbeMatches><d:ProbeMatch><w:EndpointReference><w:Address>urn:uuid:cam-7"
                                "</w:Address></w:EndpointReference><d:XAddrs>http://10.2.0.15/</d:XAddrs>"
                                "</d:ProbeMatch></d:ProbeMatches></e:Body></e:Envelope>"
            << QStringList{"urn:uuid:cam-7 | 10.2.0.15 | http://10.2.0.15/ |  |  | "};

        // The id differs from kProbeId only in its last character, so the comparison must be
        // exact, not a prefix match.
        QTest::newRow("a reply to another probe's MessageID")
            << answer(match("urn:uuid:cam-1", "http://10.2.0.7/", kCamScopes),
                      "uuid:0f5d604c-81ac-4abc-8010-51dbffad55f3")
            << QStringList();
        QTest::newRow("no RelatesTo") << answer(match("urn:uuid:cam-1", "http://10.2.0.7/", kCamScopes), QByteArray())
                                      << QStringList();
        // The explicit length keeps the embedded NUL bytes in the array instead of stopping at the
        // first one.
        QTest::newRow("not XML") << QByteArray("\x00\x01 search reply \xff", 18) << QStringList();
        // Truncated before the closing tags, the document must give nothing, not the matches read
        // before the cut.
        QTest::newRow("cut off mid-document")
            << answer(match("urn:uuid:cam-1", "http://10.2.0.7/", kCamScopes)).left(700) << QStringList();
        QTest::newRow("well-formed, but no envelope")
            << QByteArray("<ProbeMatches><ProbeMatch/></ProbeMatches>") << QStringList();
        QTest::newRow("a Probe, not ProbeMatches")
            << probeMessage(QString::fromLatin1(kProbeId)) << QStringList();
        // Far over kMaxProbeMatchesBytes, so the whole answer is refused even though it is
        // well-formed.
        QByteArray big = answer(match("urn:uuid:cam-1", "http://10.2.0.7/", kCamScopes + " onvif://www.onvif.org/extra/" + QByteArray(1024 * 1024, 'x')));
        QTest::newRow("an answer of 1 MB") << big << QStringList();
        // A document with a DTD is refused outright, so the entity &x; is never expanded into a
        // name.
        QTest::newRow("entities declared in a DTD")
            << QByteArray("<!DOCTYPE s:Envelope [<!ENTITY x \"Gate\">]>")
                   + answer(match("urn:uuid:cam-1", "http://10.2.0.7/", "onvif://www.onvif.org/name/&x;"))
            << QStringList();
    }

    void devicesOfAnswers()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(QStringList, expected);
        // Every row is parsed against the same probe id and sender, so the sender-address and
        // RelatesTo rows depend on those two values.
        QCOMPARE(rows(parseProbeMatches(datagram, QString::fromLatin1(kProbeId), kSender)), expected);
    }

    void answerOfTheLargestDatagramIsRead()
    {
        // Just under the bound, padded with a long scope: still read.
        QByteArray doc = answer(match("urn:uuid:cam-1", "http://10.2.0.7/", kCamScopes + " onvif://www.onvif.org/pad/"));
        // Grows the padding by the bound minus the current size, landing exactly on the bound; if
        // the bound were 4096 and the document 900 bytes, 3196 'p's would be inserted.
        doc.replace("/pad/", "/pad/" + QByteArray(kMaxProbeMatchesBytes - doc.size(), 'p'));
        QCOMPARE(doc.size(), kMaxProbeMatchesBytes);
        QCOMPARE(parseProbeMatches(doc, QString::fromLatin1(kProbeId), kSender).size(), size_t(1));
        // Only one "/pad/" occurs in the document, so this adds a single byte and puts it one over
        // the bound, which must yield no devices.
        doc.replace("/pad/", "/pad/p");
        QVERIFY(parseProbeMatches(doc, QString::fromLatin1(kProbeId), kSender).empty());
    }

    void matchesPerAnswerAreBounded()
    {
        QByteArray matches;
        // Ten matches more than the cap, each with its own endpoint and address; the parser is
        // expected to keep exactly kMaxProbeMatchesPerAnswer rather than refuse the answer.
        for (int i = 0; i < kMaxProbeMatchesPerAnswer + 10; ++i)
            matches += match("urn:uuid:d" + QByteArray::number(i), "http://10.2.1." + QByteArray::number(i) + "/", QByteArray());
        QCOMPARE(int(parseProbeMatches(answer(matches), QString::fromLatin1(kProbeId), kSender).size()),
                 kMaxProbeMatchesPerAnswer);
    }

    void probeIsAWsDiscoveryProbe()
    {
        // Read with namespaces, as a responder does: envelope, MessageID, Action, Probe with Types.
        const QByteArray probe = probeMessage(QStringLiteral("uuid:1234"));
        // QXmlStreamReader resolves prefixes, so the checks below compare namespace URIs and would
        // still pass if the probe used other prefixes.
        QXmlStreamReader xml(probe);
        QStringList seen;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement)
                seen << xml.namespaceUri().toString() + QLatin1Char('#') + xml.name().toString();
            // name() still refers to the element just read; readElementText then moves the reader
            // to its end element.
            if (xml.name() == QLatin1String("MessageID") && xml.isStartElement())
                QCOMPARE(xml.readElementText(), QStringLiteral("uuid:1234"));
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QVERIFY(seen.contains("http://www.w3.org/2003/05/soap-envelope#Envelope"));
        QVERIFY(seen.contains("http://schemas.xmlsoap.org/ws/2004/08/addressing#Action"));
        QVERIFY(seen.contains("http://schemas.xmlsoap.org/ws/2005/04/discovery#Probe"));
        QVERIFY(seen.contains("http://schemas.xmlsoap.org/ws/2005/04/discovery#Types"));
        // The dn: prefix inside the Types text is element content, which the reader does not
        // resolve, so the raw bytes are checked for the value and its namespace declaration.
        QVERIFY(probe.contains("dn:NetworkVideoTransmitter"));
        QVERIFY(probe.contains("xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\""));
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp;
// QTEST_GUILESS_MAIN runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestProbeMatches)
#include "tst_probematches.moc"
