#pragma once
// The registration page of a DDNS provider, opened by the advanced settings' Register button.
// Each provider's host is a setting: section [DDNS] of Config.ini, one key per provider name
// ("CN99", "DynDns", "Oray", "NO-IP", "MYQ-SEE", "CP Plus DDNS"), value host or host:port.
// Nothing is built in; only a plain host name or IPv4 address (and port) is ever opened.
#include <QString>
#include <QStringList>

struct DdnsRegistration {
    enum Status {
        Ready,             // url is "http://host[:port]"
        UnknownProvider,   // not one of the providers with a registration page
        NotConfigured,     // a known provider whose key is missing or empty
        Malformed,         // the key holds something other than host[:port]
    };
    Status status = UnknownProvider;
    QString url;
    QString settingKey;   // "DDNS/<provider>"
    QString value;        // the setting as read (Malformed)
};

// The providers that have a registration page.
QStringList ddnsRegistrationProviders();

DdnsRegistration ddnsRegistration(const QString &provider);

// host[:port]: a DNS name of letters, digits and hyphens in dot-separated labels, or a dotted
// IPv4 address; port 1-65535. Nothing else (no scheme, path, user or spaces).
bool isRegistrationHost(const QString &text);
