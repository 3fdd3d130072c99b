/*
 * Builds the simulator's fleet from a JSON text: parseFleetJson reads the top-level keys and then
 * creates one DeviceSpec per "count" slot and per "devices" entry. Each device starts from
 * generatedDevice, then the "defaults" object is applied through applyDeviceJson, then its own
 * entry. The Members reader does all key and type checks. It keeps only the first error, as a
 * "key: what" path such as "devices[2]: faults: slowMs: must be…". After any failure, every later
 * read on that reader does nothing. Nested readers (wifi, ddns, records and others) edit the
 * binary config records stored in spec->records by command number, and checkFleet then checks the
 * finished fleet as a whole.
 */
#include "FleetConfig.h"

#include "RecordText.h"
#include "devices/records/ConfigRecords.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <functional>
#include <set>

namespace {

// Reads typed members of one JSON object; the first problem is kept as "key: what".
class Members {
public:
    // Wraps one object and writes the first failure into *error. That string is left untouched
    // while every read succeeds.
    Members(const QJsonObject &o, std::string *error) : m_o(o), m_error(error) {}

    bool ok() const { return m_ok; }
    // Records only the first failure, so the message names the earliest bad key. Always returns
    // false, so callers can write "return m.fail(...)".
    bool fail(const std::string &key, const std::string &what)
    {
        if (m_ok)
            *m_error = key + ": " + what;
        m_ok = false;
        return false;
    }
    // Every member must be one of these names (catches misspelt keys).
    void allow(const std::set<std::string> &names)
    {
        // Because allow is called before the reads, one unknown key turns every following read on
        // this object into a no-op.
        for (auto it = m_o.begin(); it != m_o.end(); ++it)
            if (!names.count(it.key().toStdString()))
                fail(it.key().toStdString(), "unknown key");
    }
    // Absent keys are never an error here: every reader below leaves its output at its earlier
    // value when the key is missing.
    bool has(const char *key) const { return m_o.contains(QLatin1String(key)); }
    QJsonValue value(const char *key) const { return m_o.value(QLatin1String(key)); }

    // The limit is in bytes of the UTF-8 text, so non-ASCII characters count more than once. *out
    // changes only on success.
    void text(const char *key, std::string *out, size_t maxLength)
    {
        if (!has(key) || !m_ok)
            return;
        const QJsonValue v = value(key);
        if (!v.isString())
            return void(fail(key, "must be a text"));
        const std::string s = v.toString().toStdString();
        if (s.size() > maxLength)
            return void(fail(key, "longer than " + std::to_string(maxLength) + " bytes"));
        *out = s;
    }
    template <typename Int>
    void integer(const char *key, Int *out, double low, double high)
    {
        if (!has(key) || !m_ok)
            return;
        const QJsonValue v = value(key);
        const double d = v.toDouble();
        if (!v.isDouble() || d != std::floor(d) || d < low || d > high)
            return void(fail(key, "must be a whole number from " + std::to_string(int64_t(low))
                                      + " to " + std::to_string(int64_t(high))));
        *out = Int(d);
    }
    // Only real JSON booleans pass; 0, 1 or "true" fail.
    void flag(const char *key, bool *out)
    {
        if (!has(key) || !m_ok)
            return;
        if (!value(key).isBool())
            return void(fail(key, "must be true or false"));
        *out = value(key).toBool();
    }
    void address(const char *key, uint32_t *out)
    {
        std::string s;
        text(key, &s, 15);
        if (has(key) && m_ok && !parseIpv4(s, out))
            fail(key, "not an IPv4 address");
    }
    // An object member handed to a nested reader.
    void object(const char *key, const std::function<void(Members &)> &read)
    {
        if (!has(key) || !m_ok)
            return;
        if (!value(key).isObject())
            return void(fail(key, "must be an object"));
        std::string inner;
        Members m(value(key).toObject(), &inner);
        read(m);
        if (!m.ok())
            fail(key, inner);
    }

private:
    QJsonObject m_o;
    std::string *m_error;
    bool m_ok = true;
};


// Whitespace is dropped first, so dumps split into groups or lines are accepted. An odd digit
// count or any non-hex character fails. An empty text gives an empty array and succeeds;
// readRecords then rejects it by its size check.
bool parseHex(const std::string &text, QByteArray *out)
{
    std::string digits;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            digits += c;
    if (digits.size() % 2 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    *out = QByteArray::fromHex(QByteArray::fromStdString(digits));
    return true;
}

// Replaces spec->users only when the list is non-empty and every user reads without error. Each
// user needs a non-empty name, while password, blacklisted and locked are optional. A failing user
// reports as "users: <key>: <what>".
void readUsers(Members &m, DeviceSpec *spec)
{
    if (!m.has("users") || !m.ok())
        return;
    const QJsonValue v = m.value("users");
    if (!v.isArray() || v.toArray().isEmpty())
        return void(m.fail("users", "must be a list of at least one user"));
    std::vector<SimUser> users;
    for (const QJsonValue &item : v.toArray()) {
        if (!item.isObject())
            return void(m.fail("users", "every user must be an object"));
        std::string error;
        Members u(item.toObject(), &error);
        u.allow({"name", "password", "blacklisted", "locked"});
        SimUser user;
        u.text("name", &user.name, 31);
        u.text("password", &user.password, 63);
        u.flag("blacklisted", &user.blacklisted);
        u.flag("locked", &user.locked);
        if (u.ok() && user.name.empty())
            u.fail("name", "missing");
        if (!u.ok())
            return void(m.fail("users", error));
        users.push_back(user);
    }
    spec->users = users;
}

// A list of command numbers.
void commandList(Members &m, const char *key, std::set<int> *out)
{
    if (!m.has(key) || !m.ok())
        return;
    const QJsonValue v = m.value(key);
    std::set<int> commands;
    for (const QJsonValue &c : v.toArray()) {
        const double d = c.toDouble();
        if (!c.isDouble() || d != std::floor(d) || d < 0 || d > 65535)
            return void(m.fail(key, "must be a list of command numbers"));
        commands.insert(int(d));
    }
    // A non-array gives an empty toArray, so the loop above does nothing and the type failure is
    // reported here.
    if (!v.isArray())
        return void(m.fail(key, "must be a list of command numbers"));
    *out = commands;
}

// strnlen is bounded by N, so a field with no terminating zero yields all N characters, never
// more.
template <size_t N>
std::string textOf(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// Reads the four bytes most significant first. For example, {192,168,1,10} gives 0xC0A8010A.
uint32_t addressOf(const uint8_t (&bytes)[4])
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// Each element of a list member, as an object read by read(); at most maxItems.
bool objectList(Members &m, const char *key, int maxItems,
                const std::function<void(Members &, int)> &read)
{
    const QJsonValue v = m.value(key);
    if (!v.isArray() || v.toArray().size() > maxItems)
        return m.fail(key, "must be a list of at most " + std::to_string(maxItems) + " objects");
    const QJsonArray items = v.toArray();
    for (int i = 0; i < items.size(); ++i) {
        if (!items[i].isObject())
            return m.fail(key, "every element must be an object");
        std::string inner;
        Members item(items[i].toObject(), &inner);
        read(item, i);
        if (!item.ok())
            return m.fail(key, "[" + std::to_string(i) + "]: " + inner);
    }
    return true;
}

// "wifi": the WiFi client record (66); members not given keep their value.
void readWifi(Members &w, DeviceSpec *spec)
{
    w.allow({"enable", "ssid", "netType", "encryption", "auth", "keyType", "key", "address", "mask",
             "gateway"});
    // Starts from the stored record, so keys absent from the JSON keep the record's current values
    // when it is written back.
    CONFIG_WIFI r = recordFrom<CONFIG_WIFI>(spec->records[CMD_WIFI]);
    bool enable = r.bEnable != 0;
    std::string ssid = textOf(r.szSSID), netType = textOf(r.szNetType),
                encryption = textOf(r.szEncrypType), auth = textOf(r.szAuth), key = textOf(r.szKey);
    int32_t keyType = r.nKeyType;
    uint32_t address = addressOf(r.HostIP), mask = addressOf(r.Submask), gateway = addressOf(r.Gateway);
    w.flag("enable", &enable);
    // Each limit is the field size minus one, leaving room for the terminating zero that setText
    // is given space for.
    w.text("ssid", &ssid, sizeof r.szSSID - 1);
    w.text("netType", &netType, sizeof r.szNetType - 1);
    w.text("encryption", &encryption, sizeof r.szEncrypType - 1);
    w.text("auth", &auth, sizeof r.szAuth - 1);
    w.integer("keyType", &keyType, 0, 1);
    w.text("key", &key, sizeof r.szKey - 1);
    w.address("address", &address);
    w.address("mask", &mask);
    w.address("gateway", &gateway);
    // The record is written back only when every member passed, so a bad member leaves the stored
    // record unchanged.
    if (!w.ok())
        return;
    r.bEnable = enable;
    setText(r.szSSID, ssid);
    setText(r.szNetType, netType);
    setText(r.szEncrypType, encryption);
    setText(r.szAuth, auth);
    r.nKeyType = keyType;
    setText(r.szKey, key);
    putOctets(r.HostIP, address);
    putOctets(r.Submask, mask);
    putOctets(r.Gateway, gateway);
    spec->records[CMD_WIFI] = recordBytes(r);
}

// "ddns": { "types": [names], "entries": [entries] }; each list given replaces its part.
void readDdns(Members &d, DeviceSpec *spec)
{
    d.allow({"types", "entries"});
    if (d.has("types") && d.ok()) {
        // The types record starts zeroed and is replaced whole. nCount grows by one per accepted
        // name, so it ends equal to the list length.
        CONFIG_DDNS_TYPES types{};
        const QJsonValue v = d.value("types");
        if (!v.isArray() || v.toArray().size() > DDNS_TYPE_MAX)
            return void(d.fail("types", "must be a list of at most 5 names"));
        for (const QJsonValue &name : v.toArray()) {
            const std::string text = name.toString().toStdString();
            if (!name.isString() || text.empty() || text.size() > sizeof types.szTypeName[0] - 1)
                return void(d.fail("types", "every name must be a text of 1 to 63 bytes"));
            setText(types.szTypeName[types.nCount++], text);
        }
        spec->records[CMD_DDNS_TYPES] = recordBytes(types);
    }
    if (d.has("entries") && d.ok()) {
        // Entries not listed, and members not given in a listed entry, stay zero, empty or false.
        // The record is stored only when every entry read without error.
        CONFIG_DDNS ddns{};
        objectList(d, "entries", DDNS_ENTRY_MAX, [&](Members &e, int i) {
            e.allow({"type", "enable", "online", "domain", "user", "password", "server", "port"});
            CONFIG_DDNS_ENTRY &entry = ddns.Entries[i];
            std::string type, domain, user, password, server;
            bool enable = false, online = false;
            int32_t port = 0;
            e.text("type", &type, sizeof entry.szTypeName - 1);
            e.flag("enable", &enable);
            e.flag("online", &online);
            e.text("domain", &domain, sizeof entry.szDomain - 1);
            e.text("user", &user, sizeof entry.szUserName - 1);
            e.text("password", &password, sizeof entry.szPassword - 1);
            e.text("server", &server, sizeof entry.szServerName - 1);
            e.integer("port", &port, -2147483648.0, 2147483647.0);
            setText(entry.szTypeName, type);
            entry.bEnable = enable;
            entry.bOnline = online;
            setText(entry.szDomain, domain);
            setText(entry.szUserName, user);
            setText(entry.szPassword, password);
            setText(entry.szServerName, server);
            entry.nServerPort = port;
        });
        if (d.ok())
            spec->records[CMD_DDNS] = recordBytes(ddns);
    }
}

// "accessPoints": what the WiFi scan (67) finds, replacing the default list.
void readAccessPoints(Members &m, DeviceSpec *spec)
{
    if (!m.has("accessPoints") || !m.ok())
        return;
    // A zeroed record: nCount is set to i + 1 for each read element, so an empty list stores a
    // scan that finds nothing. netType defaults to "Infra" when an access point omits it.
    CONFIG_WIFI_SCAN scan{};
    objectList(m, "accessPoints", WIFI_SCAN_MAX, [&](Members &a, int i) {
        a.allow({"ssid", "signal", "channel", "netType", "encryption", "auth"});
        CONFIG_WIFI_AP &ap = scan.AccessPoints[i];
        std::string ssid, netType = "Infra", encryption, auth;
        a.text("ssid", &ssid, sizeof ap.szSSID - 1);
        a.integer("signal", &ap.nSignal, -2147483648.0, 2147483647.0);
        a.integer("channel", &ap.nChannel, 0, 255);
        a.text("netType", &netType, sizeof ap.szNetType - 1);
        a.text("encryption", &encryption, sizeof ap.szEncrypType - 1);
        a.text("auth", &auth, sizeof ap.szAuth - 1);
        setText(ap.szSSID, ssid);
        setText(ap.szNetType, netType);
        setText(ap.szEncrypType, encryption);
        setText(ap.szAuth, auth);
        scan.nCount = i + 1;
    });
    if (m.ok())
        spec->records[CMD_WIFI_SCAN] = recordBytes(scan);
}

// Every fault is optional and keeps its earlier value when absent. upgradeError and scanError
// accept only zero or negative numbers.
void readFaults(Members &f, SimFaults *faults)
{
    f.allow({"noAnswer", "notListening", "slowMs", "wrongReply", "garbled", "busy",
             "dropMidUpgrade", "upgradeError", "burnFail", "statusRefused", "statusDropped",
             "garbledStatus", "failCommands", "failReads", "failWrites", "scanError",
             "dropOnvif", "wrongDigest", "neverBack"});
    f.flag("dropOnvif", &faults->dropOnvif);
    f.flag("wrongDigest", &faults->wrongDigest);
    f.flag("neverBack", &faults->neverBack);
    f.flag("noAnswer", &faults->noAnswer);
    f.flag("notListening", &faults->notListening);
    f.integer("slowMs", &faults->slowMs, 0, 600000);
    f.flag("wrongReply", &faults->wrongReply);
    f.flag("garbled", &faults->garbled);
    f.flag("busy", &faults->busy);
    f.flag("dropMidUpgrade", &faults->dropMidUpgrade);
    f.integer("upgradeError", &faults->upgradeError, -2147483648.0, 0);
    f.flag("burnFail", &faults->burnFail);
    f.flag("statusRefused", &faults->statusRefused);
    f.flag("statusDropped", &faults->statusDropped);
    f.flag("garbledStatus", &faults->garbledStatus);
    commandList(f, "failCommands", &faults->failCommands);
    commandList(f, "failReads", &faults->failReads);
    commandList(f, "failWrites", &faults->failWrites);
    f.integer("scanError", &faults->scanError, -2147483648.0, 0);
}

// Keys are command numbers written as decimal text, each holding a hex dump of the whole record.
// The 20000-character limit allows at most 10000 bytes. The decoded size must equal
// configRecordSize for that command, and the stored bytes replace the record outright.
void readRecords(Members &r, DeviceSpec *spec)
{
    static const std::set<std::string> kStored = {"15", "37", "38", "43", "60", "66", "67"};
    r.allow(kStored);
    for (const std::string &key : kStored) {
        std::string hex;
        r.text(key.c_str(), &hex, 20000);
        // Skips keys not given; after a failure the remaining keys are skipped too.
        if (!r.has(key.c_str()) || !r.ok())
            continue;
        QByteArray bytes;
        const int command = std::stoi(key);
        if (!parseHex(hex, &bytes))
            return void(r.fail(key, "not hexadecimal bytes"));
        if (bytes.size() != configRecordSize(command))
            return void(r.fail(key, "must be " + std::to_string(configRecordSize(command))
                                        + " bytes, not " + std::to_string(bytes.size())));
        spec->records[command] = bytes;
    }
}

// Copies at most sizeof(Record) stored bytes into a zeroed record. A missing or short record
// therefore starts with zeros, and the result is stored back at exactly the record size.
template <typename Record>
void patchRecord(DeviceSpec *spec, int command, const std::function<void(Record &)> &change)
{
    Record record{};
    const QByteArray &bytes = spec->records[command];
    memcpy(&record, bytes.constData(), std::min(sizeof record, size_t(bytes.size())));
    change(record);
    spec->records[command] = QByteArray(reinterpret_cast<const char *>(&record), sizeof record);
}

}   // namespace

// Requires exactly 3 fields (date only) or 6 (date and time). With trailing text after the
// seconds, %c matches it and gives 7, which is rejected. Each field is range-checked on its own.
// For example, "2021-03-04" yields {2021, 3, 4, 0, 0, 0, 0, 0], and slots 3 and 7 are always 0.
bool parseBuildTime(const std::string &text, int32_t out[8])
{
    int y, mo, d, h = 0, mi = 0, s = 0;
    char tail;
    const int n = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &tail);
    if (n != 3 && n != 6)
        return false;
    if (y < 1970 || y > 2099 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0
        || mi > 59 || s < 0 || s > 59)
        return false;
    const int32_t values[8] = {y, mo, d, 0, h, mi, s, 0};
    std::copy(values, values + 8, out);
    return true;
}

// Applies keys to spec as they are read, so on failure spec may already be partly changed, and
// callers throw it away. "records" is read last, so raw record dumps override what "wifi", "dns",
// "dhcp", "ddns" or "accessPoints" wrote in the same object.
bool applyDeviceJson(const QJsonObject &object, DeviceSpec *spec, std::string *error)
{
    Members m(object, error);
    m.allow({"address", "mask", "gateway", "tcpPort", "httpPort", "statusPort", "hostName", "mac",
             "serialNo", "version", "buildTime", "model", "hardware", "vendor", "deviceType",
             "compatibleVersion", "abilities", "logoStart", "logoEnd", "users", "dns",
             "mobilePort", "restartToApply", "rebootMs", "burnMs", "statusLingerMs",
             "maxUpgradeBytes", "idleTimeoutMs", "frameTimeoutMs", "linkMbps", "kdfOps", "kdfMemoryKiB",
             "sharedSalts", "privateKey", "faults", "records", "wifi",
             "dhcp", "ddns", "accessPoints", "restartWrites", "onvif", "clockOffsetSeconds",
             "rtspPort", "ntp"});
    m.address("address", &spec->address);
    m.address("mask", &spec->mask);
    m.address("gateway", &spec->gateway);
    m.integer("tcpPort", &spec->tcpPort, 0, 65535);
    m.integer("httpPort", &spec->httpPort, 0, 65535);
    m.integer("statusPort", &spec->statusPort, 1, 65535);
    m.text("hostName", &spec->hostName, 63);
    m.text("mac", &spec->mac, 31);
    m.text("serialNo", &spec->serialNo, 32);
    m.text("version", &spec->version, 63);
    m.text("model", &spec->model, 495);
    m.text("hardware", &spec->hardware, 63);
    m.text("vendor", &spec->vendor, 63);
    m.integer("deviceType", &spec->deviceType, -2147483648.0, 2147483647.0);
    m.integer("compatibleVersion", &spec->compatibleVersion, -1, 2147483647.0);
    if (m.has("buildTime") && m.ok()) {
        std::string text;
        // 19 bytes is the length of "YYYY-MM-DD hh:mm:ss".
        m.text("buildTime", &text, 19);
        if (m.ok() && !parseBuildTime(text, spec->buildTime))
            m.fail("buildTime", "must be \"YYYY-MM-DD\" or \"YYYY-MM-DD hh:mm:ss\"");
    }
    m.object("abilities", [&](Members &a) {
        a.allow({"ddns", "dns", "mobilePort", "wifi"});
        a.flag("ddns", &spec->hasDdns);
        a.flag("dns", &spec->hasDns);
        a.flag("mobilePort", &spec->hasMobilePort);
        a.flag("wifi", &spec->hasWifi);
    });
    m.integer("logoStart", &spec->logoStart, 0, 4294967295.0);
    m.integer("logoEnd", &spec->logoEnd, 0, 4294967295.0);
    readUsers(m, spec);
    if (m.has("dns") && m.ok()) {
        // A non-array gives an empty list, so the size check reports it with the same message as a
        // wrong count.
        const QJsonArray list = m.value("dns").toArray();
        uint32_t dns[2] = {};
        if (list.size() != 2 || !list[0].isString() || !list[1].isString()
            || !parseIpv4(list[0].toString().toStdString(), &dns[0])
            || !parseIpv4(list[1].toString().toStdString(), &dns[1]))
            m.fail("dns", "must be a list of two IPv4 addresses");
        else
            patchRecord<CONFIG_DNS>(spec, CMD_DNS, [&](CONFIG_DNS &r) {
                putOctets(r.PrimaryDNS, dns[0]);
                putOctets(r.SecondaryDNS, dns[1]);
            });
    }
    m.object("mobilePort", [&](Members &p) {
        p.allow({"enable", "port"});
        // These defaults are used when the object omits a key. Giving "mobilePort": {} still
        // writes the record, enabled on port 34599.
        bool enable = true;
        int32_t port = 34599;
        p.flag("enable", &enable);
        p.integer("port", &port, 0, 65535);
        if (p.ok())
            patchRecord<CONFIG_MOBILE_PORT>(spec, CMD_MOBILE_PORT, [&](CONFIG_MOBILE_PORT &r) {
                r.bEnable = enable;
                r.nPort = port;
            });
    });
    m.object("wifi", [&](Members &w) { readWifi(w, spec); });
    if (m.has("dhcp") && m.ok()) {
        bool on = false;
        m.flag("dhcp", &on);
        if (m.ok())
            patchRecord<CONFIG_DHCP>(spec, CMD_DHCP, [&](CONFIG_DHCP &r) {
                // Only the wireless interface's DHCP flag changes; the other interfaces keep their
                // stored values.
                r.Interfaces[DHCP_WIRELESS_INDEX].bEnable = on;
            });
    }
    m.object("ddns", [&](Members &d) { readDdns(d, spec); });
    readAccessPoints(m, spec);
    m.flag("restartToApply", &spec->restartToApply);
    commandList(m, "restartWrites", &spec->restartWrites);
    m.integer("rebootMs", &spec->rebootMs, 0, 600000);
    m.integer("burnMs", &spec->burnMs, 0, 600000);
    m.integer("statusLingerMs", &spec->statusLingerMs, 0, 600000);
    m.integer("maxUpgradeBytes", &spec->maxUpgradeBytes, 1, 1073741824.0);
    m.integer("idleTimeoutMs", &spec->idleTimeoutMs, 0, 3600000);
    m.integer("frameTimeoutMs", &spec->frameTimeoutMs, 0, 3600000);
    m.integer("linkMbps", &spec->linkMbps, 0, 100000);
    m.integer("kdfOps", &spec->kdfOps, 1, 16);
    m.integer("kdfMemoryKiB", &spec->kdfMemoryKiB, 8, 1048576);
    m.flag("sharedSalts", &spec->sharedSalts);
    m.text("privateKey", &spec->privateKeyPem, 4096);
    m.object("faults", [&](Members &f) { readFaults(f, &spec->faults); });
    // A boolean only switches ONVIF on or off. An object turns it on unless it also gives
    // "enabled": false.
    if (m.has("onvif") && m.value("onvif").isBool())
        m.flag("onvif", &spec->onvif.enabled);
    else
        m.object("onvif", [&](Members &o) {
            o.allow({"enabled", "only", "httpsPort", "httpDigest", "uploadDelayMs", "allowNonceReuse"});
            o.flag("allowNonceReuse", &spec->onvif.allowNonceReuse);
            spec->onvif.enabled = true;
            o.flag("enabled", &spec->onvif.enabled);
            o.flag("only", &spec->onvif.only);
            o.integer("httpsPort", &spec->onvif.httpsPort, 0, 65535);
            o.flag("httpDigest", &spec->onvif.httpDigest);
            o.integer("uploadDelayMs", &spec->onvif.uploadDelayMs, 0, 600000);
        });
    m.integer("clockOffsetSeconds", &spec->clockOffsetSeconds, -2000000000.0, 2000000000.0);
    m.integer("rtspPort", &spec->rtspPort, 1, 65535);
    if (m.has("ntp") && m.ok()) {
        const QJsonArray list = m.value("ntp").toArray();
        // The list is cleared before checking, so a valid "ntp" replaces the servers and an empty
        // list removes them all. The length limits count QString characters.
        spec->ntpServers.clear();
        if (!m.value("ntp").isArray() || list.size() > 4)
            m.fail("ntp", "must be a list of at most four servers");
        for (const QJsonValue &server : list) {
            if (!server.isString() || server.toString().isEmpty() || server.toString().size() > 253)
                m.fail("ntp", "every server is a text of 1 to 253 characters");
            else
                spec->ntpServers.push_back(server.toString().toStdString());
        }
    }
    m.object("records", [&](Members &r) { readRecords(r, spec); });
    return m.ok();
}

// Continues one past the last device's address, so a device given an explicit address moves the
// numbering of every device after it.
static uint32_t nextAddress(const FleetConfig &config, uint32_t base)
{
    return config.devices.empty() ? base : config.devices.back().address + 1;
}

// Appends to config->devices, so devices already present (for example from options) keep their
// place, and later addresses follow them. Stops at the first error, with *error saying where.
bool parseFleetJson(const QByteArray &json, FleetConfig *config, std::string *error)
{
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (doc.isNull()) {
        *error = "not JSON: " + parseError.errorString().toStdString() + " at byte "
               + std::to_string(parseError.offset);
        return false;
    }
    if (!doc.isObject()) {
        *error = "the fleet must be a JSON object";
        return false;
    }
    Members top(doc.object(), error);
    top.allow({"search", "searchSpreadMs", "searchRatePerSecond", "connectionMemoryMiB", "log",
               "count", "base", "password", "defaults", "devices", "onvif", "discovery",
               "discoveryJoin"});
    // The top-level "onvif" flag sets every new device's ONVIF switch before "defaults" and the
    // entry can override it.
    bool onvif = false;
    top.flag("onvif", &onvif);
    std::string discovery;
    top.text("discovery", &discovery, 21);
    if (top.has("discovery") && top.ok()
        && !parseEndpoint(discovery, &config->discoveryAddress, &config->discoveryPort))
        top.fail("discovery", "must be \"address:port\"");
    top.address("discoveryJoin", &config->discoveryJoin);
    std::string search;
    top.text("search", &search, 21);
    if (top.has("search") && top.ok()
        && !parseEndpoint(search, &config->searchAddress, &config->searchPort))
        top.fail("search", "must be \"address\" or \"address:port\"");
    top.integer("searchSpreadMs", &config->searchSpreadMs, 0, 60000);
    top.integer("searchRatePerSecond", &config->searchRatePerSecond, 0, 100000);
    top.integer("connectionMemoryMiB", &config->connectionMemoryMiB, 1, 4096);
    top.text("log", &config->logPath, 4096);
    int count = 0;
    // With no "base" and no earlier devices, numbering starts at this address.
    uint32_t base = 0x7f00000a;
    std::string password;
    top.integer("count", &count, 0, kMaxFleetSize);
    top.address("base", &base);
    top.text("password", &password, 63);
    QJsonObject defaults;
    // An absent "defaults" gives an empty object, which changes nothing. fail keeps an earlier
    // error if there was one.
    if (top.has("defaults") && !top.value("defaults").isObject())
        top.fail("defaults", "must be an object");
    defaults = top.value("defaults").toObject();
    if (top.has("devices") && !top.value("devices").isArray())
        top.fail("devices", "must be a list of objects");
    if (!top.ok())
        return false;

    // The entry's own "address" is parsed before generatedDevice so the generated device is built
    // for its final address. applyDeviceJson later reads the same key again into spec.
    auto add = [&](const QJsonObject &entry, uint32_t address, const std::string &where) {
        const int index = int(config->devices.size());
        if (index >= kMaxFleetSize) {
            *error = "more than " + std::to_string(kMaxFleetSize) + " devices";
            return false;
        }
        if (entry.contains(QLatin1String("address"))
            && !parseIpv4(entry.value(QLatin1String("address")).toString().toStdString(), &address)) {
            *error = where + ": address: not an IPv4 address";
            return false;
        }
        // Order of layers: generated values, then the top-level onvif flag, then "defaults", then
        // the entry. Each layer overrides the one before.
        DeviceSpec spec = generatedDevice(index, address, password);
        spec.onvif.enabled = onvif;
        std::string e;
        if (!applyDeviceJson(defaults, &spec, &e)) {
            *error = "defaults: " + e;
            return false;
        }
        if (!applyDeviceJson(entry, &spec, &e)) {
            *error = where + ": " + e;
            return false;
        }
        config->devices.push_back(spec);
        return true;
    };
    const uint32_t first = top.has("base") ? base : nextAddress(*config, base);
    for (int i = 0; i < count; ++i)
        if (!add(QJsonObject(), first + uint32_t(i), "count"))
            return false;
    const QJsonArray devices = top.value("devices").toArray();
    for (int i = 0; i < devices.size(); ++i) {
        const std::string where = "devices[" + std::to_string(i) + "]";
        if (!devices[i].isObject()) {
            *error = where + ": must be an object";
            return false;
        }
        if (!add(devices[i].toObject(), nextAddress(*config, base), where))
            return false;
    }
    return true;
}

// Stops at the first problem: an empty fleet, a repeated address, or a device with no users.
bool checkFleet(const FleetConfig &config, std::string *error)
{
    if (config.devices.empty()) {
        *error = "no devices: give --count, --fleet or both";
        return false;
    }
    std::set<uint32_t> addresses;
    for (const DeviceSpec &d : config.devices) {
        if (!addresses.insert(d.address).second) {
            *error = "two devices share the address " + ipv4Text(d.address);
            return false;
        }
        if (d.users.empty()) {
            *error = ipv4Text(d.address) + " has no users";
            return false;
        }
    }
    return true;
}
