/*
 * Turns QNetworkInterface's list into plain InterfaceDescription values and picks the PC interface
 * from them. choosePcInterface works on any such list, and pcInterface joins the two steps.
 */
#include "network/addressing/PcInterface.h"

#include <QNetworkInterface>

std::optional<PcInterface> choosePcInterface(const QList<InterfaceDescription> &interfaces)
{
    for (const InterfaceDescription &candidate : interfaces) {
        if (!candidate.running || candidate.loopback || candidate.ipv4.isEmpty())
            continue;
        // Only an interface's first IPv4 entry is offered; its later addresses are never used.
        const InterfaceDescription::Ipv4Entry &entry = candidate.ipv4.first();
        return PcInterface{candidate.name, candidate.hardwareAddress, entry.address, entry.netmask};
    }
    return std::nullopt;
}

QList<InterfaceDescription> systemInterfaces()
{
    QList<InterfaceDescription> result;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        InterfaceDescription description;
        description.name = interface.name();
        description.hardwareAddress = interface.hardwareAddress();
        description.running = interface.flags().testFlag(QNetworkInterface::IsRunning);
        description.loopback = interface.flags().testFlag(QNetworkInterface::IsLoopBack);
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            // Both the address and its netmask must be IPv4. An interface with only IPv6 entries
            // ends up with an empty ipv4 list, and choosePcInterface passes over it.
            if (entry.netmask().protocol() == QAbstractSocket::IPv4Protocol
                && entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                description.ipv4.append({entry.ip().toString(), entry.netmask().toString()});
        }
        result.append(description);
    }
    return result;
}

std::optional<PcInterface> pcInterface()
{
    return choosePcInterface(systemInterfaces());
}
