/*
 * Turns the words after "get" or "set" of the config command into a ConfigRequest.
 * parseConfigAction checks the verb and the setting name, then passes the values to one parser for
 * each setting. Each parser fills only the optional ConfigChange members whose values were given,
 * and checks each value with the helpers from SettingsChecks. The first refusal stops parsing and
 * leaves its message in *error. The DDNS password and the WiFi key are read only from environment
 * variables, and only when given as the bare words password and key.
 */
#include "cli/ConfigArguments.h"

#include "base/LocalText.h"
#include "base/Socket.h"
#include "network/settings/AdvancedRecords.h"
#include "network/settings/SettingsChecks.h"
#include "network/settings/SettingsValues.h"

const char kConfigUsage[] =
    "config ADDR[:PORT] [--user USER] [--show-secrets] get dns|mobile-port|ddns|wifi|access-points\n"
    "  config ADDR[:PORT] [--user USER] [--dry-run] set NAME VALUE...\n"
    "      set dns DNS1 [DNS2]\n"
    "      set mobile-port [on|off] [PORT]\n"
    "      set ddns TYPE [enable=0|1] [domain=D] [user=U] [password] [server=S] [port=N]\n"
    "      set wifi [enable=0|1] [ssid=S] [ap=SSID] [keytype=hex|ascii] [key] [address=A]\n"
    "               [mask=M] [gateway=G] [dhcp=0|1]\n"
    "  config onvif://HOST[:PORT][/PATH] [--user USER] get dns|ntp|hostname|network|time|info|streams\n"
    "  config onvif://HOST[:PORT][/PATH] [--user USER] [--dry-run] set dns DNS1 [DNS2] | ntp SERVER... |\n"
    "      hostname NAME | time now\n"
    "    (device password from QUILLMARK_PASSWORD or standard input; the DDNS password and the\n"
    "    WiFi key only from QUILLMARK_DDNS_PASSWORD and QUILLMARK_WIFI_KEY, taken when the word\n"
    "    password or key is given; get shows them as ******** unless --show-secrets is given)";

namespace {

// Returning false lets callers write either "return failWith(...)" or "check || failWith(...)".
bool failWith(QString *error, const QString &text)
{
    *error = text;
    return false;
}

// Accepts only 1/on and 0/off; on any other text *value is left unchanged and false is returned.
bool flagValue(const QString &text, bool *value)
{
    if (text == QLatin1String("1") || text == QLatin1String("on")) {
        *value = true;
        return true;
    }
    if (text == QLatin1String("0") || text == QLatin1String("off")) {
        *value = false;
        return true;
    }
    return false;
}

bool secretFromEnvironment(const char *variable, std::optional<QByteArray> *out, QString *error)
{
    // A variable that is set but empty passes this check; its length and content are then checked
    // by textValue.
    if (!qEnvironmentVariableIsSet(variable))
        return failWith(error, QStringLiteral("%1 is not set").arg(QLatin1String(variable)));
    *out = toLocalText(qEnvironmentVariable(variable));
    return true;
}

bool addressValue(const QString &what, const QString &text, std::optional<Ipv4Word> *out,
                  QString *error)
{
    Ipv4Word address = 0;
    if (!parseAddressField(text, &address))
        return failWith(error, QStringLiteral("%1 must be an IPv4 address (four numbers from 0 to "
                                              "255 joined by dots), not '%2'")
                                   .arg(what, text));
    *out = address;
    return true;
}

bool dnsValue(const QString &what, const QString &text, std::optional<Ipv4Word> *out, QString *error)
{
    if (!addressValue(what, text, out, error))
        return false;
    // **out is valid here, because addressValue succeeded and stored the address.
    const QString problem = dnsServerProblem(what, **out);
    return problem.isEmpty() || failWith(error, problem);
}

bool maskValue(const QString &what, const QString &text, std::optional<Ipv4Word> *out, QString *error)
{
    if (!addressValue(what, text, out, error))
        return false;
    const QString problem = subnetMaskProblem(what, **out);
    return problem.isEmpty() || failWith(error, problem);
}

bool portValue(const QString &what, const QString &text, std::optional<int32_t> *out, QString *error)
{
    int32_t port = 0;
    // Text that does not parse as a port is refused first; servicePortProblem then applies the
    // service's own limits to the number.
    if (!parsePortField(text, &port))
        return failWith(error, QStringLiteral("%1 must be a port (a number from 1 to 65535), not '%2'")
                                   .arg(what, text));
    const QString problem = servicePortProblem(what, port);
    if (!problem.isEmpty())
        return failWith(error, problem);
    *out = port;
    return true;
}

// A text the record keeps in maxBytes bytes: longer, or holding control characters, it is
// refused (never cut short).
bool textValue(const QString &what, const QString &text, int maxBytes, std::optional<QByteArray> *out,
               QString *error)
{
    // The text is converted to local bytes first, so maxBytes limits the encoded length and not
    // the character count.
    const QByteArray bytes = toLocalText(text);
    const QString problem = textFieldProblem(what, bytes, maxBytes);
    if (!problem.isEmpty())
        return failWith(error, problem);
    *out = bytes;
    return true;
}

bool parseDns(const QStringList &values, ConfigChange *c, QString *error)
{
    if (values.isEmpty() || values.size() > 2)
        return failWith(error, QStringLiteral("set dns takes DNS1 and optionally DNS2"));
    // DNS2 is read only when given, and the && stops at the first refused address.
    return dnsValue(QStringLiteral("DNS1"), values[0], &c->dns1, error)
        && (values.size() < 2 || dnsValue(QStringLiteral("DNS2"), values[1], &c->dns2, error));
}

// The words may come in any order: "on 8080", "8080 off" or just "on".
bool parseMobilePort(const QStringList &values, ConfigChange *c, QString *error)
{
    if (values.isEmpty())
        return failWith(error, QStringLiteral("set mobile-port takes on, off, a port or both"));
    for (const QString &value : values) {
        bool on = false;
        if (value == QLatin1String("on") || value == QLatin1String("off")) {
            // The result is ignored because the word is already known to be on or off.
            flagValue(value, &on);
            if (c->mobileEnable)
                return failWith(error, QStringLiteral("on or off given twice"));
            c->mobileEnable = on;
        } else if (c->mobilePort) {
            return failWith(error, QStringLiteral("the port given twice"));
        } else if (!portValue(QStringLiteral("the mobile port"), value, &c->mobilePort, error)) {
            return false;
        }
    }
    return true;
}

bool parseDdns(const QStringList &values, ConfigChange *c, QString *error)
{
    // The type must come first and be a bare word; "enable=1" in first place is refused.
    if (values.isEmpty() || values[0].contains(QLatin1Char('=')))
        return failWith(error, QStringLiteral("set ddns takes the DDNS type first"));
    c->ddnsType = toLocalText(values[0]);
    // A value-initialized entry used only for sizeof; each text limit is the field's array size
    // less one byte.
    const CONFIG_DDNS_ENTRY e{};
    for (const QString &value : values.mid(1)) {
        // section splits at the first "=" only: "domain=a=b" gives key "domain" and text "a=b".
        const QString key = value.section(QLatin1Char('='), 0, 0);
        const QString text = value.section(QLatin1Char('='), 1);
        // Tells "enable" apart from "enable=", which has an empty value and goes on to be checked.
        const bool hasValue = value.contains(QLatin1Char('='));
        bool ok = true;
        // The password is tested before the NAME=VALUE check because it is given as a bare word.
        if (key == QLatin1String("password")) {
            if (hasValue)
                return failWith(error, QStringLiteral("the DDNS password never goes on the command "
                                                      "line: give the word password alone and put "
                                                      "it in QUILLMARK_DDNS_PASSWORD"));
            // The secret is turned back into text so that textValue checks its length and
            // characters; on success it stores the bytes again.
            ok = secretFromEnvironment("QUILLMARK_DDNS_PASSWORD", &c->ddnsPassword, error)
              && textValue(QStringLiteral("the DDNS password"), fromLocalText(*c->ddnsPassword),
                           int(sizeof e.szPassword) - 1, &c->ddnsPassword, error);
        } else if (!hasValue) {
            return failWith(error, QStringLiteral("'%1' is not NAME=VALUE").arg(value));
        } else if (key == QLatin1String("enable")) {
            bool on = false;
            if (!flagValue(text, &on))
                return failWith(error, QStringLiteral("enable must be 0 or 1"));
            c->ddnsEnable = on;
        } else if (key == QLatin1String("domain")) {
            ok = textValue(key, text, int(sizeof e.szDomain) - 1, &c->ddnsDomain, error);
        } else if (key == QLatin1String("user")) {
            ok = textValue(key, text, int(sizeof e.szUserName) - 1, &c->ddnsUser, error);
        } else if (key == QLatin1String("server")) {
            ok = textValue(key, text, int(sizeof e.szServerName) - 1, &c->ddnsServer, error);
        } else if (key == QLatin1String("port")) {
            ok = portValue(QStringLiteral("the DDNS server port"), text, &c->ddnsPort, error);
        } else {
            return failWith(error, QStringLiteral("unknown DDNS setting '%1'").arg(key));
        }
        // Each value is checked as soon as it is read, so the first bad value ends the parse.
        if (!ok)
            return false;
    }
    return true;
}

bool parseWifi(const QStringList &values, ConfigChange *c, QString *error)
{
    // Unlike dns, wifi has no leading positional value; every word is NAME=VALUE or the bare word
    // key.
    if (values.isEmpty())
        return failWith(error, QStringLiteral("set wifi takes at least one NAME=VALUE"));
    const CONFIG_WIFI w{};
    for (const QString &value : values) {
        const QString key = value.section(QLatin1Char('='), 0, 0);
        const QString text = value.section(QLatin1Char('='), 1);
        const bool hasValue = value.contains(QLatin1Char('='));
        bool ok = true;
        if (key == QLatin1String("key")) {
            if (hasValue)
                return failWith(error, QStringLiteral("the WiFi key never goes on the command line: "
                                                      "give the word key alone and put it in "
                                                      "QUILLMARK_WIFI_KEY"));
            // Read and checked in the same way as the DDNS password, against the key field's size.
            ok = secretFromEnvironment("QUILLMARK_WIFI_KEY", &c->wifiKey, error)
              && textValue(QStringLiteral("the WiFi key"), fromLocalText(*c->wifiKey),
                           int(sizeof w.szKey) - 1, &c->wifiKey, error);
        } else if (!hasValue) {
            return failWith(error, QStringLiteral("'%1' is not NAME=VALUE").arg(value));
        } else if (key == QLatin1String("enable") || key == QLatin1String("dhcp")) {
            bool on = false;
            if (!flagValue(text, &on))
                return failWith(error, QStringLiteral("%1 must be 0 or 1").arg(key));
            (key == QLatin1String("enable") ? c->wifiEnable : c->dhcp) = on;
        } else if (key == QLatin1String("ssid")) {
            ok = textValue(key, text, int(sizeof w.szSSID) - 1, &c->wifiSsid, error);
        } else if (key == QLatin1String("ap")) {
            // The access point name is limited by the SSID field's size.
            ok = textValue(key, text, int(sizeof w.szSSID) - 1, &c->accessPoint, error);
        } else if (key == QLatin1String("keytype")) {
            if (text != QLatin1String("hex") && text != QLatin1String("ascii"))
                return failWith(error, QStringLiteral("keytype must be hex or ascii"));
            c->keyType = text == QLatin1String("hex") ? WIFI_KEY_HEX : WIFI_KEY_ASCII;
        } else if (key == QLatin1String("address")) {
            ok = addressValue(QStringLiteral("the WiFi address"), text, &c->wifiAddress, error);
        } else if (key == QLatin1String("mask")) {
            ok = maskValue(QStringLiteral("the WiFi mask"), text, &c->wifiMask, error);
        } else if (key == QLatin1String("gateway")) {
            ok = addressValue(QStringLiteral("the WiFi gateway"), text, &c->wifiGateway, error);
        } else {
            return failWith(error, QStringLiteral("unknown WiFi setting '%1'").arg(key));
        }
        if (!ok)
            return false;
    }
    return true;
}

bool parseName(const QString &text, ConfigName *name)
{
    // The name table for get and set; access-points is here so that get accepts it.
    const struct {
        const char *text;
        ConfigName name;
    } names[] = {{"dns", ConfigName::Dns},
                 {"mobile-port", ConfigName::MobilePort},
                 {"ddns", ConfigName::Ddns},
                 {"wifi", ConfigName::Wifi},
                 {"access-points", ConfigName::AccessPoints}};
    for (const auto &n : names) {
        if (text == QLatin1String(n.text)) {
            *name = n.name;
            return true;
        }
    }
    return false;
}

}   // namespace

// The order of checks decides which message a user sees: the verb first, then the setting name,
// then the values.
bool parseConfigAction(const QString &verb, const QString &name, const QStringList &values,
                       ConfigRequest *request, QString *error)
{
    if (verb != QLatin1String("get") && verb != QLatin1String("set"))
        return failWith(error, QStringLiteral("expected get or set, not '%1'").arg(verb));
    request->set = verb == QLatin1String("set");
    if (!parseName(name, &request->name))
        return failWith(error, QStringLiteral("unknown setting '%1' (dns, mobile-port, ddns, wifi, "
                                              "access-points)")
                                   .arg(name));
    // get needs only the name; any further word is refused.
    if (!request->set)
        return values.isEmpty() || failWith(error, QStringLiteral("get takes no values"));
    ConfigChange &c = request->change;
    switch (request->name) {
    case ConfigName::Dns: return parseDns(values, &c, error);
    case ConfigName::MobilePort: return parseMobilePort(values, &c, error);
    case ConfigName::Ddns: return parseDdns(values, &c, error);
    case ConfigName::Wifi: return parseWifi(values, &c, error);
    // The name parses, but set on access-points is refused here.
    case ConfigName::AccessPoints:
        return failWith(error, QStringLiteral("access-points can only be read"));
    }
    // Reached only for a ConfigName value the switch does not list; it returns false with *error
    // untouched.
    return false;
}
