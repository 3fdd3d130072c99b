// The client's readers of what devices send and of what people type: SOAP answers and faults
// (bounded, no declarations), onvif:// addresses, xs:duration and masks.
#include "devices/onvif/OnvifErrors.h"
#include "devices/onvif/OnvifTypes.h"
#include "devices/onvif/OnvifUrl.h"
#include "devices/onvif/SoapAnswer.h"
#include "devices/sdk/DeviceSdk.h"

#include <QTest>

namespace {

// Wraps body in a SOAP envelope whose prefix e: is bound to ns, the SOAP 1.2 namespace unless the
// caller passes another. It also declares the tds, tt and ter prefixes and adds a Header holding a
// foreign element, so every answer a test reads has a header the reader must pass over.
QByteArray envelope(const QByteArray &body, const char *ns = "http://www.w3.org/2003/05/soap-envelope")
{
    return "<?xml version=\"1.0\"?><e:Envelope xmlns:e=\"" + QByteArray(ns) + "\" xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\""
                                                                              " xmlns:tt=\"http://www.onvif.org/ver10/schema\" xmlns:ter=\"http://www.onvif.org/ver10/error\">"
                                                                              "<e:Header><x:Noise xmlns:x=\"urn:x\">ignored</x:Noise></e:Header><e:Body>"
         + body + "</e:Body></e:Envelope>";
}

// Builds depth open tt:N tags followed by as many closes, so nested(2) gives
// "<tt:N><tt:N></tt:N></tt:N>". Inside envelope() the Envelope and Body add two more levels on top
// of depth.
QByteArray nested(int depth)
{
    QByteArray open, close;
    for (int i = 0; i < depth; ++i) {
        open += "<tt:N>";
        close += "</tt:N>";
    }
    return open + close;
}

}   // namespace

class TestSoapAnswer : public QObject {
    Q_OBJECT
private slots:
    void readsBodiesAndFaults()
    {
        SoapAnswer a = readSoapAnswer(envelope(
            "<tds:GetDNSResponse><tds:DNSInformation><tt:FromDHCP> false </tt:FromDHCP>"
            "<tt:DNSManual><tt:Type>IPv4</tt:Type><tt:IPv4Address>9.9.9.9</tt:IPv4Address></tt:DNSManual>"
            "</tds:DNSInformation></tds:GetDNSResponse>"));
        QCOMPARE(a.kind, SoapAnswer::Body);
        QCOMPARE(a.body.name, QString("GetDNSResponse"));
        // The value is sent as " false ", so this checks that textAt trims the surrounding
        // whitespace.
        QCOMPARE(a.body.textAt("DNSInformation/FromDHCP"), QString("false"));
        QCOMPARE(a.body.textAt("DNSInformation/DNSManual/IPv4Address"), QString("9.9.9.9"));
        // A path that leads nowhere yields an empty string, not a failure.
        QCOMPARE(a.body.textAt("DNSInformation/Missing/Path"), QString());

        a = readSoapAnswer(envelope(
            "<e:Fault><e:Code><e:Value>e:Sender</e:Value><e:Subcode><e:Value>ter:InvalidArgVal</e:Value>"
            "<e:Subcode><e:Value>ter:InvalidHostname</e:Value></e:Subcode></e:Subcode></e:Code>"
            "<e:Reason><e:Text xml:lang=\"en\">The requested hostname cannot be accepted</e:Text></e:Reason></e:Fault>"));
        QCOMPARE(a.kind, SoapAnswer::Fault);
        // The e: prefix is dropped from the code, and the nested Subcode values are collected from
        // outer to inner.
        QCOMPARE(a.fault.code, QString("Sender"));
        QCOMPARE(a.fault.subcodes, QStringList({"InvalidArgVal", "InvalidHostname"}));
        QCOMPARE(codeForFault(a.fault), int(ONVIF_INVALID_VALUE));
        // The text gives the reason first, then the codes in parentheses with the envelope prefix
        // written as env: rather than the document's own e:.
        QCOMPARE(faultText(a.fault), QString("The requested hostname cannot be accepted (env:Sender ter:InvalidArgVal ter:InvalidHostname)"));

        // SOAP 1.1 fault: the first replace moves every envelope tag from e: to s:, and the second
        // renames the prefix's declaration to match. faultcode and faultstring stay unqualified,
        // as SOAP 1.1 has them.
        a = readSoapAnswer(envelope("<s:Fault><faultcode>s:Client</faultcode><faultstring>old style</faultstring></s:Fault>",
                                    "http://schemas.xmlsoap.org/soap/envelope/")
                               .replace("e:", "s:")
                               .replace("xmlns:e=", "xmlns:s="));
        QCOMPARE(a.kind, SoapAnswer::Fault);
        QCOMPARE(a.fault.code, QString("Client"));
        QCOMPARE(a.fault.reason, QString("old style"));
    }

    void faultsMapOntoOurCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("subcodes");
        QTest::addColumn<int>("expected");
        QTest::newRow("not authorised") << "Sender" << QStringList{"NotAuthorized"} << int(SDK_LOGIN_BAD_PASSWORD);
        QTest::newRow("WS-Security failed authentication") << "Sender" << QStringList{"FailedAuthentication"} << int(SDK_LOGIN_BAD_PASSWORD);
        QTest::newRow("optional action") << "Receiver" << QStringList{"ActionNotSupported"} << int(SDK_ERR_NOT_SUPPORTED);
        // A further subcode after ActionNotSupported does not change the mapping.
        QTest::newRow("no such service") << "Receiver" << QStringList{"ActionNotSupported", "NoSuchService"} << int(SDK_ERR_NOT_SUPPORTED);
        QTest::newRow("bad argument") << "Sender" << QStringList{"InvalidArgs"} << int(ONVIF_INVALID_VALUE);
        // A subcode listed in no other row falls back to the device-fault code.
        QTest::newRow("anything else: the device's reason") << "Receiver" << QStringList{"Action"} << int(ONVIF_DEVICE_FAULT);
    }
    void faultsMapOntoOurCodes()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, subcodes);
        QFETCH(int, expected);
        // Only the code and the subcodes vary between rows; the reason is always "why".
        QCOMPARE(codeForFault(SoapFault{code, subcodes, "why"}), expected);
    }

    // Every row must come back Malformed, with a problem text that contains the row's phrase.
    void refusesWhatIsNoAnswer_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        QTest::newRow("not XML") << QByteArray("HTTP/1.1 200 OK") << "well-formed";
        // Only the first 120 bytes are kept, so the document ends before its closing tags.
        QTest::newRow("cut short") << envelope("<tds:GetDNSResponse>").left(120) << "well-formed";
        QTest::newRow("no envelope") << QByteArray("<html><body>login</body></html>") << "no SOAP envelope";
        QTest::newRow("empty body") << envelope("") << "no SOAP body";
        // mid(21) drops envelope()'s own 21-byte XML declaration, which leaves the DOCTYPE and its
        // entity between the one remaining declaration and the envelope. The body then uses &x;.
        QTest::newRow("a document type") << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE e [<!ENTITY x \"y\">]>") + envelope("<a>&x;</a>").mid(21)
                                         << "document type";
        QTest::newRow("too deep") << envelope(nested(kMaxSoapDepth)) << "deeper";
        // kMaxSoapElements children, on top of Envelope, Header, its child, Body and R, exceed the
        // element count.
        QTest::newRow("too many elements") << envelope("<tds:R>" + QByteArray("<tt:I/>").repeated(kMaxSoapElements) + "</tds:R>")
                                           << "more than";
        // One character more than the longest text allowed.
        QTest::newRow("a text too long") << envelope("<tds:R>" + QByteArray(kMaxSoapTextLength + 1, 'a') + "</tds:R>") << "longer than";
        // The spaces alone reach kMaxSoapAnswerBytes, so with the envelope around them the whole
        // answer is over the limit.
        QTest::newRow("too large") << envelope("<tds:R/>" + QByteArray(kMaxSoapAnswerBytes, ' ')) << "larger than";
    }
    void refusesWhatIsNoAnswer()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        const SoapAnswer a = readSoapAnswer(bytes);
        QCOMPARE(a.kind, SoapAnswer::Malformed);
        QVERIFY2(a.problem.contains(problem), qPrintable(a.problem));
    }

    void readsOnvifAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("serviceUrl");   // empty: refused
        // Without a port or a path, the address gets port 80 and /onvif/device_service.
        QTest::newRow("host only") << "onvif://192.168.1.20"
                                   << "http://192.168.1.20:80/onvif/device_service";
        // The scheme is matched whatever its case.
        QTest::newRow("host and port") << "ONVIF://10.0.0.5:8080"
                                       << "http://10.0.0.5:8080/onvif/device_service";
        QTest::newRow("own path") << "onvif://10.0.0.5:8899/onvif/device"
                                  << "http://10.0.0.5:8899/onvif/device";
        // A path of a single slash counts as no path.
        QTest::newRow("a bare slash") << "onvif://10.0.0.5/"
                                      << "http://10.0.0.5:80/onvif/device_service";
        // Only a numeric address is taken; a host name is refused.
        QTest::newRow("a name") << "onvif://camera.local"
                                << "";
        QTest::newRow("port 0") << "onvif://10.0.0.5:0"
                                << "";
        QTest::newRow("port too large") << "onvif://10.0.0.5:65536"
                                        << "";
        QTest::newRow("user information") << "onvif://admin@10.0.0.5"
                                          << "";
        QTest::newRow("a query") << "onvif://10.0.0.5/x?a=b"
                                 << "";
        QTest::newRow("a space in the path") << "onvif://10.0.0.5/a b"
                                             << "";
        // An octet with a leading zero is refused.
        QTest::newRow("leading zero") << "onvif://10.0.0.05"
                                      << "";
        QTest::newRow("another scheme") << "http://10.0.0.5"
                                        << "";
    }
    void readsOnvifAddresses()
    {
        QFETCH(QString, text);
        QFETCH(QString, serviceUrl);
        OnvifAddress address;
        QString problem;
        // Success means address holds the parsed address; failure must leave a non-empty problem.
        const bool ok = parseOnvifUrl(text, &address, &problem);
        QCOMPARE(ok, !serviceUrl.isEmpty());
        if (ok)
            QCOMPARE(address.serviceUrl(), serviceUrl);
        else
            QVERIFY(!problem.isEmpty());
    }

    void readsDurationsAndMasks()
    {
        // cap is the upper bound in milliseconds that the parser receives; ms is the result
        // expected.
        const struct {
            const char *text;
            int cap, ms;
        } durations[] = {{"PT30S", 60000, 30000}, {"PT0S", 60000, 0}, {"PT1M30.5S", 600000, 90500}, {"P1DT2H", 100000000, 93600000}, {"PT100000H", 60000, 60000}};
        for (const auto &d : durations) {
            int got = -1;
            QVERIFY2(parseXsDuration(d.text, d.cap, &got) && got == d.ms, d.text);
        }
        // Refused forms: empty text, P or PT with no component, no leading P, a negative number, a
        // unit with no number, and seconds before the T.
        for (const char *bad : {"", "P", "PT", "30S", "PT-1S", "PTS", "P1S"}) {
            int got = -1;
            QVERIFY2(!parseXsDuration(bad, 60000, &got), bad);
        }
        QCOMPARE(prefixLengthOf("255.255.255.0"), 24);
        QCOMPARE(prefixLengthOf("255.255.0.255"), -1);
        QCOMPARE(prefixLengthOf("255.255.255.255"), 32);
        // 20 ones make 8 + 8 + 4, and four high bits are 240, so the mask is 255.255.240.0.
        QCOMPARE(maskOfPrefix(20), QString("255.255.240.0"));
        // A prefix above 32 gives an empty string.
        QCOMPARE(maskOfPrefix(33), QString());
    }
};

// Runs the tests under a core application with no GUI.
QTEST_GUILESS_MAIN(TestSoapAnswer)
#include "tst_soapanswer.moc"
