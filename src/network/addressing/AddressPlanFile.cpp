/*
 * Parses an address-plan CSV into entries and collects every problem instead of stopping at the
 * first. readCsv splits the bytes under size limits, and columnOfName maps the header's names to
 * columns. Each data record is then checked field by field, and against earlier records for a
 * repeated MAC or address. Any problem empties the entries, so a caller gets either a complete
 * plan or only its problems. readAddressPlanFile reads the file first and then hands its bytes to
 * readAddressPlan.
 */
#include "network/addressing/AddressPlanFile.h"

#include "base/CsvText.h"
#include "base/InputText.h"
#include "base/MacAddress.h"

#include "base/PosixFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace {

constexpr qsizetype kMaxPlanFileBytes = 4 * 1024 * 1024;

QString text(const char *source)
{
    return QCoreApplication::translate("AddressPlanFile", source);
}

enum Column { MacColumn,
              IpColumn,
              MaskColumn,
              GatewayColumn,
              HttpColumn,
              TcpColumn,
              ColumnCount };

// Names match after trimming, lower-casing and dropping spaces and underscores, so "IP_Address",
// "ip address" and "IPAddress" all give IpColumn. An unknown name gives -1, and its column is
// ignored.
int columnOfName(const QString &name)
{
    QString key = name.trimmed().toLower();
    key.remove(QLatin1Char(' '));
    key.remove(QLatin1Char('_'));
    if (key == QLatin1String("mac") || key == QLatin1String("macaddress"))
        return MacColumn;
    if (key == QLatin1String("ip") || key == QLatin1String("ipaddress") || key == QLatin1String("address"))
        return IpColumn;
    if (key == QLatin1String("mask") || key == QLatin1String("subnetmask") || key == QLatin1String("netmask"))
        return MaskColumn;
    if (key == QLatin1String("gateway"))
        return GatewayColumn;
    if (key == QLatin1String("httpport"))
        return HttpColumn;
    if (key == QLatin1String("tcpport") || key == QLatin1String("port"))
        return TcpColumn;
    return -1;
}

}   // namespace

QString planProblemLine(const PlanProblem &problem)
{
    if (problem.line <= 0)
        return problem.text;
    return text(QT_TRANSLATE_NOOP("AddressPlanFile", "Line %1: %2")).arg(problem.line).arg(problem.text);
}

AddressPlanFile readAddressPlan(const QByteArray &bytes)
{
    AddressPlanFile plan;
    CsvLimits limits;
    limits.maxBytes = kMaxPlanFileBytes;
    // One record more than kMaxPlanEntries, to leave room for the header.
    limits.maxRecords = kMaxPlanEntries + 1;
    limits.maxFields = 64;
    limits.maxFieldChars = 256;
    const CsvTable table = readCsv(bytes, limits);
    if (!table.ok) {
        // A table that cannot be split gives its one problem and no entries.
        plan.problems.append({table.problemLine, table.problem});
        return plan;
    }
    if (table.records.isEmpty()) {
        plan.problems.append({0, text(QT_TRANSLATE_NOOP("AddressPlanFile", "the file holds no header line"))});
        return plan;
    }

    // The header: which field holds which column.
    const CsvRecord &header = table.records.first();
    int fieldOf[ColumnCount];
    std::fill(std::begin(fieldOf), std::end(fieldOf), -1);
    for (int field = 0; field < header.fields.size(); ++field) {
        const int column = columnOfName(header.fields[field]);
        if (column < 0)
            continue;
        // Two names for one column, such as "IP" and "Address", are refused at once, before the
        // required columns are checked.
        if (fieldOf[column] >= 0) {
            plan.problems.append({header.line, text(QT_TRANSLATE_NOOP("AddressPlanFile", "the column %1 is named twice")).arg(quotedInput(header.fields[field]))});
            return plan;
        }
        fieldOf[column] = field;
    }
    // Indexed by Column, so the order of these names must follow MacColumn through GatewayColumn.
    const char *required[] = {"MAC", "IP", "Mask", "Gateway"};
    // Every missing required column is reported, not only the first one.
    for (int column = MacColumn; column <= GatewayColumn; ++column) {
        if (fieldOf[column] < 0)
            plan.problems.append({header.line, text(QT_TRANSLATE_NOOP("AddressPlanFile", "the header names no column %1")).arg(QLatin1String(required[column]))});
    }
    if (!plan.problems.isEmpty())
        return plan;
    // A header with no record after it lists no device.
    if (table.records.size() == 1) {
        plan.problems.append({0, text(QT_TRANSLATE_NOOP("AddressPlanFile", "the file lists no device"))});
        return plan;
    }

    QHash<QString, int> lineOfMac;
    QHash<Ipv4Word, int> lineOfAddress;
    for (int index = 1; index < table.records.size(); ++index) {
        // Stops checking further records once kMaxPlanProblems problems have been listed.
        if (plan.problems.size() >= kMaxPlanProblems)
            break;
        const CsvRecord &record = table.records[index];
        auto problem = [&](const QString &why) { plan.problems.append({record.line, why}); };
        // A record with a different number of fields is skipped whole, because its fields cannot
        // be matched to the columns.
        if (record.fields.size() != header.fields.size()) {
            problem(text(QT_TRANSLATE_NOOP("AddressPlanFile", "%1 fields where the header has %2")).arg(record.fields.size()).arg(header.fields.size()));
            continue;
        }
        // A column the header does not name reads as empty text.
        auto cell = [&](int column) { return fieldOf[column] < 0 ? QString() : record.fields[fieldOf[column]].trimmed(); };
        PlanEntry entry;
        entry.line = record.line;
        // Every check below runs even after one fails, so a single line lists all of its faults;
        // good stays true only if none of them added a problem.
        bool good = true;
        entry.mac = canonicalMac(cell(MacColumn));
        if (entry.mac.isEmpty()) {
            problem(text(QT_TRANSLATE_NOOP("AddressPlanFile", "MAC %1 is not a MAC address (six pairs of hexadecimal digits)")).arg(quotedInput(cell(MacColumn))));
            good = false;
        }
        auto readAddress = [&](int column, const char *what, Ipv4Word *value) {
            if (readIpv4Address(QString(), cell(column), value, nullptr))
                return true;
            problem(text(QT_TRANSLATE_NOOP("AddressPlanFile", "%1 %2 is not an IPv4 address (four numbers 0-255)")).arg(QLatin1String(what), quotedInput(cell(column))));
            good = false;
            return false;
        };
        const bool haveAddress = readAddress(IpColumn, "IP", &entry.address);
        const bool haveMask = readAddress(MaskColumn, "Mask", &entry.mask);
        const bool haveGateway = readAddress(GatewayColumn, "Gateway", &entry.gateway);
        if (haveMask && !isSubnetMask(entry.mask)) {
            problem(text(QT_TRANSLATE_NOOP("AddressPlanFile", "Mask %1 is not a subnet mask")).arg(ipv4Text(entry.mask)));
            good = false;
        } else if (haveAddress && haveMask) {
            if (!isHostAddress(entry.address, entry.mask)) {
                problem(text(QT_TRANSLATE_NOOP("AddressPlanFile", "IP %1 is the network or broadcast address of its subnet")).arg(ipv4Text(entry.address)));
                good = false;
            }
            if (haveGateway && !gatewayInSubnet(entry.address, entry.mask, entry.gateway)) {
                problem(text(QT_TRANSLATE_NOOP("AddressPlanFile", "Gateway %1 is outside the subnet of %2")).arg(ipv4Text(entry.gateway), ipv4Text(entry.address)));
                good = false;
            } else if (haveGateway && entry.gateway == entry.address) {
                problem(text(QT_TRANSLATE_NOOP("AddressPlanFile", "Gateway %1 is the device's own address")).arg(ipv4Text(entry.gateway)));
                good = false;
            }
        }
        // An empty cell leaves -1, which keeps the device's port; 0 and 65536 are both refused.
        auto readOptionalPort = [&](int column, const char *what, int *port) {
            const QString value = cell(column);
            if (value.isEmpty())
                return;
            uint64_t number = 0;
            if (parseWholeNumber(value, NumberBase::Decimal, 1, 65535, &number)) {
                *port = int(number);
                return;
            }
            problem(text(QT_TRANSLATE_NOOP("AddressPlanFile", "%1 %2 is not a port (1 to 65535)")).arg(QLatin1String(what), quotedInput(value)));
            good = false;
        };
        readOptionalPort(HttpColumn, "HTTP Port", &entry.httpPort);
        readOptionalPort(TcpColumn, "TCP Port", &entry.tcpPort);
        // Records that already failed are still entered in the map, so later lines that repeat the
        // MAC point to the first line that named it.
        if (!entry.mac.isEmpty()) {
            if (lineOfMac.contains(entry.mac)) {
                problem(text(QT_TRANSLATE_NOOP("AddressPlanFile", "MAC %1 is already planned on line %2")).arg(entry.mac).arg(lineOfMac.value(entry.mac)));
                good = false;
            } else {
                lineOfMac.insert(entry.mac, record.line);
            }
        }
        if (haveAddress) {
            if (lineOfAddress.contains(entry.address)) {
                problem(text(QT_TRANSLATE_NOOP("AddressPlanFile", "IP %1 is already planned on line %2")).arg(ipv4Text(entry.address)).arg(lineOfAddress.value(entry.address)));
                good = false;
            } else {
                lineOfAddress.insert(entry.address, record.line);
            }
        }
        if (good)
            plan.entries.append(entry);
    }
    // Even one problem discards every good entry.
    if (!plan.problems.isEmpty())
        plan.entries.clear();
    return plan;
}

AddressPlanFile readAddressPlanFile(const QString &path)
{
    // Opened so that a FIFO or a device named by mistake is refused, not waited on.
    QByteArray bytes;
    QString problem;
    // A file that cannot be read, or one larger than kMaxPlanFileBytes, gives one whole-file
    // problem that names the path.
    if (!readSmallFile(path, kMaxPlanFileBytes, &bytes, &problem)) {
        AddressPlanFile plan;
        plan.problems.append({0, text(QT_TRANSLATE_NOOP("AddressPlanFile", "%1 cannot be read: %2")).arg(path, problem)});
        return plan;
    }
    return readAddressPlan(bytes);
}
