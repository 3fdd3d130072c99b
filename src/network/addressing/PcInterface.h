#pragma once
// The PC's own network interface: the first running interface, in the platform's order, that
// is not a loopback interface and has an IPv4 address. Its MAC goes into a device's network
// record as the client MAC, and its segment is where a free address is proposed.
#include <QList>
#include <QString>

#include <optional>

struct InterfaceDescription {
    QString name;
    QString hardwareAddress;
    bool running = false;
    bool loopback = false;
    struct Ipv4Entry {
        QString address;
        QString netmask;
    };
    QList<Ipv4Entry> ipv4;   // entries whose netmask is an IPv4 address, in the platform's order
};

struct PcInterface {
    QString name;
    QString hardwareAddress;
    QString address;
    QString netmask;
};

std::optional<PcInterface> choosePcInterface(const QList<InterfaceDescription> &interfaces);

// The machine's interfaces, as QNetworkInterface lists them.
QList<InterfaceDescription> systemInterfaces();

// choosePcInterface(systemInterfaces())
std::optional<PcInterface> pcInterface();
