// Quillmark's ONVIF client against devicesim's ONVIF face, over loopback: log-in to every kind of
// device, wrong credentials and injected faults, replayed and stale tokens, every setting read and
// written (and seen by our own protocol), moves, reboot and factory defaults, firmware upgrade,
// streams and snapshot, and the pinned https key.
#include "OnvifTestFleet.h"
#include "devices/sdk/SdkTestSupport.h"

#include "devices/onvif/SoapRequest.h"
#include "devices/protocol/Proof.h"
#include "devices/records/ConfigRecords.h"
#include "devices/sdk/DeviceSdk.h"
#include "devices/sdk/KnownDevices.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kAdmin = QStringLiteral("admin");
const QString kPassword = QString::fromLatin1(kOnvifTestPassword);
// The MAC the simulator gives its first device, which the session, the network settings and the
// known-device pins are all compared against.
const QString kFirstMac = QStringLiteral("00:12:34:56:00:00");

QString ipText(const uint8_t ip[4])
{
    return QStringLiteral("%1.%2.%3.%4").arg(ip[0]).arg(ip[1]).arg(ip[2]).arg(ip[3]);
}

// Logs in again and again until the device answers (after a restart); the result.
int loginWhenBack(OnvifSession &device, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The last result is kept, so a caller sees the final failure code; it stays 0 only when no
    // attempt ran, that is when timeoutMs is 0 or less.
    int result = 0;
    while (timer.elapsed() < timeoutMs) {
        if ((result = device.login(kAdmin, kPassword)) > 0)
            return result;
        // The 100 ms pause spaces the attempts while the device restarts.
        QTest::qWait(100);
    }
    return result;
}

// The DNS record (43) as our own protocol reads it.
QStringList dnsOverOurProtocol(const DeviceSimProcess &sim, int index)
{
    // A fresh login over the simulator's native protocol, so the value comes from the device
    // itself and not from any ONVIF session state.
    auto sdk = sdkFor(sim);
    const int handle = loginTo(*sdk, sim, index, "admin", kOnvifTestPassword);
    if (handle <= 0)
        return {};
    CONFIG_DNS dns{};
    int returned = 0;
    const int read = sdk->SdkReadConfig(handle, CMD_DNS, 0, &dns, sizeof dns, &returned, 3000);
    sdk->SdkLogout(handle);
    // An empty list on a failed login or read, which then fails any comparison with expected
    // servers.
    return read > 0 ? QStringList{ipText(dns.PrimaryDNS), ipText(dns.SecondaryDNS)} : QStringList();
}

}   // namespace

class TestOnvifClient : public QObject {
    Q_OBJECT
private slots:
    void logsInToEveryKindOfDevice_data()
    {
        // Each row is a device object merged into the fleet by startOnvifFleet, with whether login
        // should end on https and the clock offset the session should measure.
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("https");
        QTest::addColumn<qint64>("clockOffsetMs");
        QTest::newRow("plain http") << "{}" << false << qint64(0);
        QTest::newRow("an https twin is preferred") << R"({"onvif": {"httpsPort": 8443}})" << true << qint64(0);
        QTest::newRow("the device asks for HTTP Digest") << R"({"onvif": {"httpDigest": true}})" << false << qint64(0);
        // -86400 seconds puts the device's clock a day behind, so the expected offset is -86400000
        // ms.
        QTest::newRow("its clock a day behind") << R"({"clockOffsetSeconds": -86400})" << false << qint64(-86400000);
        QTest::newRow("ONVIF only") << R"({"onvif": {"only": true}})" << false << qint64(0);
    }
    void logsInToEveryKindOfDevice()
    {
        QFETCH(QString, device);
        QFETCH(bool, https);
        QFETCH(qint64, clockOffsetMs);
        DeviceSimProcess sim;
        QVERIFY2(startOnvifFleet(sim, {device}), qPrintable(sim.errorString()));
        OnvifSession session(onvifAddressOf(sim, 0));
        QVERIFY2(session.login(kAdmin, kPassword) > 0, qPrintable(session.lastError().reason));
        QCOMPARE(session.mac(), kFirstMac);
        // With an https twin the session must leave plain http and use https for the device
        // service.
        QCOMPARE(session.plainHttp(), !https);
        QCOMPARE(session.deviceService().https, https);
        QVERIFY(!session.information().model.isEmpty());
        // 2000 ms of slack covers the time the exchanges themselves take.
        QVERIFY2(qAbs(session.clockOffsetMs() - clockOffsetMs) < 2000, qPrintable(QString::number(session.clockOffsetMs())));
        if (https) {
            // At first contact over https the peer key is pinned under the MAC, so the
            // known-device record and the session's key must agree.
            QVERIFY(session.peerKey().startsWith("SHA256:"));
            QCOMPARE(KnownDevices::pinnedFingerprint(kFirstMac), session.peerKey());
        }
        // A later call is authenticated the same way.
        OnvifServerList dns;
        QVERIFY2(session.getDns(&dns) > 0, qPrintable(session.lastError().reason));
        // Each row starts and stops its own simulator.
        QVERIFY(sim.stop());
    }

    void plainHttpIsSaidOncePerDevice()
    {
        // The warning is reported only on the first call for a MAC; a second MAC gets its own
        // first warning.
        QVERIFY(firstPlainHttpWarning("00:12:34:56:aa:01"));
        QVERIFY(!firstPlainHttpWarning("00:12:34:56:aa:01"));
        QVERIFY(firstPlainHttpWarning("00:12:34:56:aa:02"));
        QVERIFY(plainHttpWarningText("onvif://10.0.0.9:80/onvif/device_service").contains("offline"));
    }

    void refusesWrongCredentialsAndFaults_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("expected");
        // Rows share one plain device object and one that asks for HTTP Digest, so the wrong
        // password is tried under both.
        const QString plain = "{}", digest = R"({"onvif": {"httpDigest": true}})";
        QTest::newRow("wrong password") << plain << kAdmin << "wrong" << int(SDK_LOGIN_BAD_PASSWORD);
        QTest::newRow("wrong password, HTTP Digest") << digest << kAdmin << "wrong" << int(SDK_LOGIN_BAD_PASSWORD);
        QTest::newRow("unknown user") << plain << "nobody" << kPassword << int(SDK_LOGIN_BAD_PASSWORD);
        QTest::newRow("blacklisted user") << plain << "default"
                                          << "tluafed" << int(SDK_LOGIN_BAD_PASSWORD);
        QTest::newRow("the device digests wrongly") << R"({"faults": {"wrongDigest": true}})" << kAdmin << kPassword
                                                    << int(SDK_LOGIN_BAD_PASSWORD);
        // A 3000 ms delay is longer than the 1000 ms exchange timeout set below, so the login ends
        // in SDK_TIMEOUT.
        QTest::newRow("too slow") << R"({"faults": {"slowMs": 3000}})" << kAdmin << kPassword << int(SDK_TIMEOUT);
        QTest::newRow("drops the connection") << R"({"faults": {"dropOnvif": true}})" << kAdmin << kPassword
                                              << int(SDK_NETWORK_ERROR);
        // With nothing listening the result is SDK_LOGIN_NO_DEVICE, not a network error.
        QTest::newRow("nothing listens") << R"({"faults": {"notListening": true}})" << kAdmin << kPassword
                                         << int(SDK_LOGIN_NO_DEVICE);
    }
    void refusesWrongCredentialsAndFaults()
    {
        QFETCH(QString, device);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, expected);
        DeviceSimProcess sim;
        QVERIFY2(startOnvifFleet(sim, {device}), qPrintable(sim.errorString()));
        OnvifSession session(onvifAddressOf(sim, 0));
        OnvifTimeouts timeouts;
        // Each exchange gets 1000 ms, so the slow fault trips the timeout quickly.
        timeouts.exchangeMs = 1000;
        session.setTimeouts(timeouts);
        // The return value and lastError carry the same code, and a failed login leaves the
        // session logged out.
        QCOMPARE(session.login(user, password), expected);
        QCOMPARE(session.lastError().code, expected);
        QVERIFY(!session.loggedIn());
        QVERIFY(sim.stop());
    }

    void guestReadsButDoesNotWrite()
    {
        DeviceSimProcess sim;
        QVERIFY2(startOnvifFleet(sim, {"{}"}), qPrintable(sim.errorString()));
        OnvifSession session(onvifAddressOf(sim, 0));
        // Guest logs in, but a write is refused with SDK_LOGIN_BAD_PASSWORD and a NotAuthorized
        // reason, and a read afterwards shows the name unchanged.
        QVERIFY(session.login("guest", "guest") > 0);
        QVERIFY(session.setHostname("taken-over") == SDK_LOGIN_BAD_PASSWORD);
        QVERIFY(session.lastError().reason.contains("NotAuthorized"));
        OnvifHostname name;
        QVERIFY(session.getHostname(&name) > 0);
        QVERIFY(name.name != "taken-over");
        QVERIFY(sim.stop());
    }

    // A captured message sent again is refused, and so is one dated outside the device's window.
    void replayedOrStaleTokensAreRefused()
    {
        DeviceSimProcess sim;
        QVERIFY2(startOnvifFleet(sim, {"{}"}), qPrintable(sim.errorString()));
        const QString url = onvifAddressOf(sim, 0).serviceUrl();
        // Builds a GetDeviceInformation request by hand with a UsernameToken of the given creation
        // time and nonce, so the test controls both fields the device checks.
        auto request = [&](const QDateTime &created, const QByteArray &nonce) {
            const UsernameToken token = UsernameToken::make(kAdmin, kPassword, created, nonce);
            OnvifHttpRequest r;
            r.url = url;
            r.soapAction = onvifns::kDevice + "/GetDeviceInformation";
            r.body = soapRequest(&token, [](QXmlStreamWriter &xml) {
                xml.writeEmptyElement(onvifns::kDevice, "GetDeviceInformation");
            });
            return r;
        };
        auto faultOf = [](const OnvifHttpAnswer &a) { return readSoapAnswer(a.body).fault; };
        OnvifHttp http;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The first request carries a fresh 16-byte nonce and must succeed, which is what makes
        // resending it a replay.
        const OnvifHttpRequest first = request(now, proto::randomBytes(16));
        OnvifHttpAnswer answer = http.exchange(first);
        QCOMPARE(answer.status, 200L);
        QCOMPARE(readSoapAnswer(answer.body).body.name, QString("GetDeviceInformationResponse"));
        struct Case {
            const char *name;
            OnvifHttpRequest request;
            const char *logged;
        } cases[] = {
            {"the same message again", first, "nonce used before"},
            {"created an hour ago", request(now.addSecs(-3600), proto::randomBytes(16)), "Created outside the window"},
            {"created ten minutes ahead", request(now.addSecs(600), proto::randomBytes(16)), "Created outside the window"},
        };
        for (const Case &c : cases) {
            answer = http.exchange(c.request);
            // Each refusal must be a 400 with a NotAuthorized fault subcode, and the simulator's
            // log must name the reason.
            QVERIFY2(answer.status == 400, c.name);
            QVERIFY2(faultOf(answer).hasSubcode("NotAuthorized"), c.name);
            QVERIFY2(sim.waitForLog(c.logged), c.name);
        }
        QVERIFY(sim.stop());
    }

    void readsAndWritesEverySetting()
    {
        DeviceSimProcess sim;
        QVERIFY2(startOnvifFleet(sim, {"{}"}), qPrintable(sim.errorString()));
        OnvifSession session(onvifAddressOf(sim, 0));
        QVERIFY(session.login(kAdmin, kPassword) > 0);

        // Each setting below is written, read back and compared.
        QVERIFY(session.setDns(OnvifServerList{false, {"9.9.9.9", "1.0.0.1"}, {}}) > 0);
        OnvifServerList dns;
        QVERIFY(session.getDns(&dns) > 0);
        QCOMPARE(dns.manual, QStringList({"9.9.9.9", "1.0.0.1"}));
        // The DNS servers are read again over the native protocol.
        QCOMPARE(dnsOverOurProtocol(sim, 0), QStringList({"9.9.9.9", "1.0.0.1"}));   // one device state

        QVERIFY(session.setNtp(OnvifServerList{false, {"ntp.example.org", "192.0.2.123"}, {}}) > 0);
        OnvifServerList ntp;
        QVERIFY(session.getNtp(&ntp) > 0);
        QCOMPARE(ntp.manual, QStringList({"ntp.example.org", "192.0.2.123"}));

        QVERIFY(session.setHostname("yard-cam-7") > 0);
        OnvifHostname name;
        QVERIFY(session.getHostname(&name) > 0);
        QCOMPARE(name.name, QString("yard-cam-7"));

        const QString gateway = sim.rangePrefix() + ".1.254";
        QVERIFY(session.setNetworkDefaultGateway({gateway}) > 0);
        QStringList gateways;
        QVERIFY(session.getNetworkDefaultGateway(&gateways) > 0);
        QCOMPARE(gateways, QStringList({gateway}));

        // These ports reappear in readNetworkSettings: RTSP 8554 and HTTP 8080, while https reads
        // 0 on this plain-http device.
        QVERIFY(session.setNetworkProtocols({{"HTTP", true, {8080}}, {"RTSP", true, {8554}}}) > 0);
        std::vector<OnvifProtocol> protocols;
        QVERIFY(session.getNetworkProtocols(&protocols) > 0);
        OnvifNetworkSettings settings;
        QVERIFY(session.readNetworkSettings(&settings) > 0);
        QCOMPARE(settings.rtspPort, 8554);
        QCOMPARE(settings.httpPort, 8080);
        QCOMPARE(settings.httpsPort, 0);
        QCOMPARE(settings.hostname, QString("yard-cam-7"));
        QCOMPARE(settings.mac, kFirstMac);
        QCOMPARE(settings.mask, QString("255.255.255.0"));

        // The device's clock set from this PC, after it had been set two days back.
        QVERIFY(session.setSystemDateAndTime(QDateTime::currentDateTimeUtc().addDays(-2)) > 0);
        // Setting the clock two days back makes the session's offset about -2 * 86400000 ms;
        // adding that amount leaves less than the 2000 ms slack.
        QVERIFY(qAbs(session.clockOffsetMs() + 2 * 86400000LL) < 2000);
        QVERIFY(session.setSystemDateAndTime(QDateTime::currentDateTimeUtc()) > 0);
        OnvifDateTime time;
        QVERIFY(session.getSystemDateAndTime(&time) > 0);
        // Set back to this PC's time, the device's clock must read within 2 seconds of now.
        QVERIFY(qAbs(time.utc.secsTo(QDateTime::currentDateTimeUtc())) <= 2);

        QStringList scopes;
        QVERIFY(session.getScopes(&scopes) > 0);
        // The scopes follow the host name set above.
        QVERIFY(scopes.contains("onvif://www.onvif.org/name/yard-cam-7"));
        std::vector<OnvifService> services;
        QVERIFY(session.getServices(&services) > 0);
        // GetServices and GetCapabilities both give two services on this device.
        QCOMPARE(int(services.size()), 2);
        QVERIFY(session.getCapabilities(&services) > 0);
        QCOMPARE(int(services.size()), 2);

        std::vector<OnvifUser> users;
        QVERIFY(session.getUsers(&users) > 0);
        QVERIFY(std::any_of(users.begin(), users.end(), [](const OnvifUser &u) {
            return u.name == "admin" && u.level == "Administrator";
        }));
        // After guest's password changes, a new session fails with the old one and succeeds with
        // the new; an unknown user gives SDK_LOGIN_NO_USER.
        QVERIFY(session.setUserPassword("guest", "n3w-guest") > 0);
        OnvifSession guest(onvifAddressOf(sim, 0));
        QCOMPARE(guest.login("guest", "guest"), int(SDK_LOGIN_BAD_PASSWORD));
        QVERIFY(guest.login("guest", "n3w-guest") > 0);
        QCOMPARE(session.setUserPassword("nobody", "x1"), int(SDK_LOGIN_NO_USER));
        QVERIFY(sim.stop());
    }

    // Values are checked before anything is sent; what the device itself refuses comes back as its
    // fault, with its reason.
    void badValuesAreRefused()
    {
        DeviceSimProcess sim;
        QVERIFY2(startOnvifFleet(sim, {"{}"}), qPrintable(sim.errorString()));
        OnvifSession session(onvifAddressOf(sim, 0));
        QVERIFY(session.login(kAdmin, kPassword) > 0);
        // The log length before the local checks, so only entries written after it are searched.
        const qsizetype mark = sim.log().size();
        struct Local {
            const char *name;
            std::function<int()> call;
        } locals[] = {
            {"a DNS server that is a name", [&] { return session.setDns({false, {"dns.example"}, {}}); }},
            {"a host name with a space", [&] { return session.setHostname("yard cam"); }},
            {"an address out of range", [&] { return session.setNetworkInterface("eth0", {false, "10.0.0.256", 24}, nullptr); }},
            {"a gateway that is no address", [&] { return session.setNetworkDefaultGateway({"gate"}); }},
            {"a port of 0", [&] { return session.setNetworkProtocols({{"RTSP", true, {0}}}); }},
            {"an NTP server with a slash", [&] { return session.setNtp({false, {"ntp/x"}, {}}); }},
        };
        for (const Local &l : locals)
            QVERIFY2(l.call() == ONVIF_INVALID_VALUE, l.name);
        // No "ONVIF Set" in the new part of the log shows that none of these calls reached the
        // device.
        QVERIFY2(!sim.log().mid(mark).contains("ONVIF Set"), "a refused value reached the device");

        // Sends an action through session.call as given, so the device's own refusal comes back:
        // an invalid host name maps to ONVIF_INVALID_VALUE with the fault code in the reason, an
        // unknown action to SDK_ERR_NOT_SUPPORTED.
        auto raw = [&](const char *action, const std::function<void(QXmlStreamWriter &)> &body) {
            return session.call(onvifns::kDevice + '/' + action, body, nullptr);
        };
        QCOMPARE(raw("SetHostname", [](QXmlStreamWriter &x) { x.writeTextElement(onvifns::kDevice, "Name", "under_score"); }),
                 int(ONVIF_INVALID_VALUE));
        QVERIFY(session.lastError().reason.contains("ter:InvalidHostname"));
        // An interface token the device does not have is also refused as an invalid value.
        QCOMPARE(raw("SetNetworkInterfaces", [](QXmlStreamWriter &x) { x.writeTextElement(onvifns::kDevice, "InterfaceToken", "wlan9"); }),
                 int(ONVIF_INVALID_VALUE));
        QCOMPARE(raw("GetDot11Status", nullptr), int(SDK_ERR_NOT_SUPPORTED));
        QVERIFY(session.lastError().reason.contains("ActionNotSupported"));
        QVERIFY(sim.stop());
    }

    // An address changed over ONVIF is where our search finds the device, and a host name changed
    // by our protocol is what ONVIF reads.
    void onvifAndOurProtocolShareTheDevice()
    {
        DeviceSimProcess sim;
        QVERIFY2(startOnvifFleet(sim, {"{}"}), qPrintable(sim.errorString()));
        OnvifSession session(onvifAddressOf(sim, 0));
        QVERIFY(session.login(kAdmin, kPassword) > 0);
        OnvifNetworkSettings current;
        QVERIFY(session.readNetworkSettings(&current) > 0);
        // Only address and DNS differ from the current settings; the write must clear reboot, and
        // the session must follow the device to its new address.
        OnvifNetworkSettings wanted = current;
        wanted.address = sim.rangePrefix() + ".1.60";
        wanted.dns = QStringList{"9.9.9.9", "1.0.0.1"};
        bool reboot = true;
        QVERIFY2(session.writeNetworkSettings(wanted, current, &reboot) > 0, qPrintable(session.lastError().reason));
        QVERIFY(!reboot);
        QCOMPARE(session.deviceService().host, wanted.address);
        OnvifNetworkSettings after;
        QVERIFY2(session.readNetworkSettings(&after) > 0, qPrintable(session.lastError().reason));
        QCOMPARE(after.address, wanted.address);
        QCOMPARE(after.dns, wanted.dns);

        // A LAN scan with room for 8 records must return exactly one, as bytes equals one record's
        // size, at the new address.
        auto sdk = sdkFor(sim);
        std::vector<SDK_CONFIG_NET_COMMON_V2> found(8);
        int bytes = 0;
        QVERIFY(sdk->SdkScanLan(found.data(), int(found.size() * sizeof found[0]), &bytes, 800));
        QCOMPARE(bytes, int(sizeof found[0]));
        QCOMPARE(ipText(found[0].HostIP), wanted.address);

        // Logs in over the native protocol at the new address on port 34567 and renames the host,
        // so ONVIF must then read that name.
        const int handle = sdk->SdkLogin(qPrintable(wanted.address), 34567, "admin", kOnvifTestPassword, nullptr, 0, nullptr);
        QVERIFY(handle > 0);
        NET_COMMON_CONFIG net{};
        int returned = 0;
        QVERIFY(sdk->SdkReadConfig(handle, CMD_NET_COMMON, 0, &net, sizeof net, &returned, 3000) > 0);
        strcpy(net.HostName, "renamed-by-our-protocol");
        QVERIFY(sdk->SdkWriteConfig(handle, CMD_NET_COMMON, 0, &net, sizeof net, 3000) > 0);
        sdk->SdkLogout(handle);
        OnvifHostname name;
        QVERIFY(session.getHostname(&name) > 0);
        QCOMPARE(name.name, QString("renamed-by-our-protocol"));
        QVERIFY(sim.stop());
    }

    void rebootsAndResets()
    {
        DeviceSimProcess sim;
        QVERIFY2(startOnvifFleet(sim, {"{}"}), qPrintable(sim.errorString()));
        OnvifSession session(onvifAddressOf(sim, 0));
        QVERIFY(session.login(kAdmin, kPassword) > 0);
        // The log mark lets waitForRestart look only at entries after the reboot request.
        qsizetype mark = sim.log().size();
        QString message;
        QVERIFY(session.systemReboot(&message) > 0);
        QVERIFY(!message.isEmpty());
        QVERIFY(sim.waitForRestart(0, mark));
        // 5000 ms of retries gives the device time to come back from its restart.
        QVERIFY(loginWhenBack(session, 5000) > 0);

        // Soft: settings back to the factory's, the address kept.
        QVERIFY(session.setDns({false, {"9.9.9.9"}, {}}) > 0);
        mark = sim.log().size();
        QVERIFY(session.setSystemFactoryDefault(OnvifFactoryDefault::Soft) > 0);
        QVERIFY(sim.waitForRestart(0, mark));
        QVERIFY(loginWhenBack(session, 5000) > 0);
        OnvifServerList dns;
        QVERIFY(session.getDns(&dns) > 0);
        QCOMPARE(dns.manual.value(1), QString("8.8.8.8"));

        // Hard: the factory's address too.
        QVERIFY(session.setNetworkInterface("eth0", {false, sim.rangePrefix() + ".1.70", 24}, nullptr) > 0);
        QCOMPARE(session.deviceService().host, sim.rangePrefix() + ".1.10");   // a lone call does not follow
        // A new session at .1.70 is needed because the first stays at .1.10; after the hard reset
        // the device must be reached again at its factory address.
        OnvifAddress at70 = onvifAddressOf(sim, 0);
        at70.host = sim.rangePrefix() + ".1.70";
        OnvifSession there(at70);
        QVERIFY(there.login(kAdmin, kPassword) > 0);
        QVERIFY(there.setSystemFactoryDefault(OnvifFactoryDefault::Hard) > 0);
        OnvifSession home(onvifAddressOf(sim, 0));
        QVERIFY(loginWhenBack(home, 5000) > 0);
        QVERIFY(sim.stop());
    }

    void upgradesFirmware_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("validProgram");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("versionAfter");
        // versionAfter is the version built into the program; it is empty for the rows where the
        // upgrade must fail.
        QTest::newRow("accepted: the new version is read back") << "{}" << true << 1 << "V9.99.R01";
        QTest::newRow("over https, after an upload delay") << R"({"onvif": {"httpsPort": 8443, "uploadDelayMs": 600}})"
                                                           << true << 1 << "V9.99.R01";
        QTest::newRow("the device asks for HTTP Digest") << R"({"onvif": {"httpDigest": true}})" << true << 1 << "V9.99.R01";
        // 70000 bytes of 'x' instead of a program; the device refuses it and the result is
        // ONVIF_FIRMWARE_REFUSED.
        QTest::newRow("not a program: 415") << "{}" << false << int(ONVIF_FIRMWARE_REFUSED) << "";
        QTest::newRow("never comes back") << R"({"faults": {"neverBack": true}})" << true << int(ONVIF_NOT_BACK) << "";
    }
    void upgradesFirmware()
    {
        QFETCH(QString, device);
        QFETCH(bool, validProgram);
        QFETCH(int, expected);
        QFETCH(QString, versionAfter);
        QTemporaryDir dir;
        DeviceSimProcess sim;
        QVERIFY2(startOnvifFleet(sim, {device}), qPrintable(sim.errorString()));
        // A program of 200 * 1024 bytes labelled V9.99.R01, the version the passing rows expect to
        // read back.
        QString program = makeProgram(dir.path(), "", "SkipCheck", 200 * 1024, "V9.99.R01");
        if (!validProgram) {
            program = dir.filePath("garbage.bin");
            QFile file(program);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(70000, 'x'));
        }
        QVERIFY(!program.isEmpty());
        OnvifSession session(onvifAddressOf(sim, 0));
        OnvifTimeouts timeouts;
        // Shorter comeback and poll times keep each row's wait for the device to return short.
        timeouts.comebackExtraMs = 1500;
        timeouts.pollMs = 200;
        session.setTimeouts(timeouts);
        QVERIFY(session.login(kAdmin, kPassword) > 0);
        const QString before = session.information().firmwareVersion;
        QStringList stages;
        QElapsedTimer timer;
        timer.start();
        QString version;
        const int result = session.upgradeFirmware(program, &version, [&](const QString &s) { stages << s; });
        QVERIFY2(result == expected, qPrintable(QString::number(result) + " " + session.lastError().reason));
        const qint64 size = QFileInfo(program).size();
        // Every row, passing or failing, must have uploaded the whole file: the log names its
        // exact size.
        QVERIFY(sim.waitForLog(QStringLiteral("ONVIF firmware upload of %1 bytes").arg(size)));
        if (expected > 0) {
            QCOMPARE(version, versionAfter);
            QCOMPARE(session.information().firmwareVersion, versionAfter);
        } else {
            OnvifSession again(onvifAddressOf(sim, 0));
            if (again.login(kAdmin, kPassword) > 0)
                QCOMPARE(again.information().firmwareVersion, before);
        }
        // With a 600 ms upload delay the first reported stage must be a wait, and the whole
        // upgrade must take at least that long.
        if (device.contains("uploadDelayMs"))
            QVERIFY(stages.first().startsWith("waiting") && timer.elapsed() >= 600);
        QVERIFY(sim.stop());
    }

    void streamsAndSnapshot()
    {
        DeviceSimProcess sim;
        QVERIFY2(startOnvifFleet(sim, {R"({"hostName": "Gate-West"})"}), qPrintable(sim.errorString()));
        OnvifSession session(onvifAddressOf(sim, 0));
        QVERIFY(session.login(kAdmin, kPassword) > 0);
        std::vector<OnvifStream> streams;
        QVERIFY(session.getStreams(&streams) > 0);
        QCOMPARE(int(streams.size()), 2);
        // Two profiles; the first streams over RTSP on port 554 at the device's own address.
        QCOMPARE(streams[0].uri, QStringLiteral("rtsp://%1:554/profile_1").arg(sim.deviceAddress(0)));
        QString uri;
        QVERIFY(session.getSnapshotUri(streams[0].profileToken, &uri) > 0);
        QByteArray jpeg;
        QVERIFY2(session.fetchSnapshot(uri, &jpeg) > 0, qPrintable(session.lastError().reason));
        QImage picture;
        QVERIFY(picture.loadFromData(jpeg, "JPEG"));
        // The snapshot must decode as a JPEG of 320 by 180.
        QCOMPARE(picture.size(), QSize(320, 180));
        // The credentials go nowhere but the device: another host in the address is replaced.
        QVERIFY(session.fetchSnapshot(QString(uri).replace(sim.deviceAddress(0), "192.0.2.1"), &jpeg) > 0);
        OnvifSession wrong(onvifAddressOf(sim, 0));
        QVERIFY(wrong.login(kAdmin, kPassword) > 0);
        // An ftp address is refused as ONVIF_BAD_ANSWER.
        QCOMPARE(wrong.fetchSnapshot("ftp://x/y.jpg", &jpeg), int(ONVIF_BAD_ANSWER));
        QVERIFY(sim.stop());
    }

    // The https key pinned at the first contact is checked before any credential leaves.
    void aChangedHttpsKeyIsRefusedBeforeCredentials()
    {
        QTemporaryDir dir;
        DeviceSimProcess sim;
        // Pins for this test go to a file in the temporary directory.
        sim.setKnownDevicesFile(dir.filePath("known"));
        QVERIFY2(startOnvifFleet(sim, {R"({"onvif": {"httpsPort": 8443}})"}), qPrintable(sim.errorString()));
        {
            OnvifSession first(onvifAddressOf(sim, 0));
            QVERIFY(first.login(kAdmin, kPassword) > 0);
        }
        QString error;
        // Replaces the pin for this MAC and address with a different fingerprint, so the next
        // https contact sees a mismatch.
        QVERIFY(KnownDevices::trust(kFirstMac, "SHA256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", &error,
                                    sim.deviceAddress(0)));
        struct Case {
            const char *name;
            QString expectedMac;
        } cases[] = {{"the MAC a search found", kFirstMac}, {"only the address known", QString()}};
        for (const Case &c : cases) {
            const qsizetype mark = sim.log().size();
            OnvifSession session(onvifAddressOf(sim, 0));
            session.setExpectedMac(c.expectedMac);
            QVERIFY2(session.login(kAdmin, kPassword) == SDK_LOGIN_KEY_CHANGED, c.name);
            QCOMPARE(session.refusedPinnedKey(), QString("SHA256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"));
            // No "user=admin" in the new log lines shows the credentials never reached the device.
            QVERIFY2(!sim.log().mid(mark).contains("user=admin"), c.name);
        }
        QVERIFY(sim.stop());
    }
};

QTEST_GUILESS_MAIN(TestOnvifClient)
#include "tst_onvifclient.moc"
