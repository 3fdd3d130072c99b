#pragma once
// Where the update server is: key UpdateServer ("host[:port]") of section "Online" in
// Config.ini, overridden by the environment variable QUILLMARK_UPDATESERVER. There is no built-in
// default: with neither set, the online upgrade has no server to ask.
#include <QString>

#include <cstdint>
#include <string>

constexpr uint16_t kDefaultUpdateServerPort = 8083;

struct UpdateServerAddress {
    std::string host;   // a dotted IPv4 address or a DNS name
    uint16_t port = kDefaultUpdateServerPort;

    // "http://host:port" + path.
    std::string url(const char *path) const;
    QString text() const;   // "host:port"
};

// Parses "host[:port]": host a dotted IPv4 address (four numbers 0 to 255) or a DNS name
// (labels of letters, digits and '-'); port 1 to 65535, 8083 when not given. Surrounding blanks
// are ignored. False for anything else.
bool parseUpdateServer(const QString &text, UpdateServerAddress *out);

struct UpdateServerSetting {
    enum State { NotConfigured,
                 Malformed,
                 Configured };
    State state = NotConfigured;
    UpdateServerAddress address;   // valid when Configured
    QString value;                 // the text read, for messages
};

// Reads the setting anew (edits of Config.ini take effect on the next call).
UpdateServerSetting updateServerSetting();

// The value of Online/<key>: from QUILLMARK_<KEY> when set, else from Config.ini.
QString onlineSetting(const QString &key, const QString &defaultValue = QString());
