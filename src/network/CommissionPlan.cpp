/*
 * Plans new IPv4 addresses for devices found on the network, checks them, writes them and verifies
 * the result. A CommissionPlan holds the found devices (m_listed), fixed at construction, and the
 * planned rows, each pointing at one of those devices by index. planFromStart or planFromFile
 * builds the rows, setPlannedAddress edits one, and probeRows pings those still unprobed. status
 * sums the rows up, apply writes only when that status is Ready, and verify compares a later
 * device list by MAC; m_planStatus keeps a planning failure so status reports it until the next
 * plan.
 */
#include "network/CommissionPlan.h"

#include "base/MacAddress.h"
#include "devices/DeviceKind.h"
#include "devices/sdk/DeviceSdk.h"
#include "network/NetRecordWrite.h"
#include "network/SideBySideWrites.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <cstring>
#include <vector>

namespace {

// Translated in the CommissionPlan context; the sources are marked with QT_TRANSLATE_NOOP so they
// are extracted for it.
QString text(const char *source)
{
    return QCoreApplication::translate("CommissionPlan", source);
}

// Unchanged counts as free; status treats every other check as a conflict.
bool isFree(CommissionRow::Check check)
{
    return check == CommissionRow::Check::Free || check == CommissionRow::Check::Unchanged;
}

}   // namespace

// The MAC is made canonical because planFromFile and verify match devices by comparing MAC
// strings.
FoundDevice foundDeviceOf(const DEV_INFO &record)
{
    FoundDevice device;
    device.net = record.NetCommon;
    device.mac = canonicalMac(QString::fromLatin1(fieldText(record.NetCommon.Mac)));
    device.address = ipv4FromBytes(record.NetCommon.HostIP);
    device.tcpPort = record.NetCommon.TCPPort;
    return device;
}

FoundDevice foundDeviceOf(const SDK_CONFIG_NET_COMMON_V2 &record)
{
    return foundDeviceOf(DevInfoFromSearchRecord(record, 0));
}

FoundDevice foundDeviceOf(const std::shared_ptr<OnvifRow> &device)
{
    // Keeping the ONVIF row makes apply write through its session and lets verify skip the port
    // test.
    FoundDevice found = foundDeviceOf(device->record());
    found.onvif = device;
    return found;
}

QList<FoundDevice> foundDevicesOf(const std::vector<SDK_CONFIG_NET_COMMON_V2> &records)
{
    QList<FoundDevice> found;
    found.reserve(qsizetype(records.size()));
    for (const SDK_CONFIG_NET_COMMON_V2 &record : records)
        found.append(foundDeviceOf(record));
    return found;
}

CommissionPlan::CommissionPlan(QList<FoundDevice> listed) : m_listed(std::move(listed)) {}

int CommissionPlan::listedHolding(Ipv4Word address) const
{
    for (int i = 0; i < m_listed.size(); ++i) {
        if (m_listed[i].address == address)
            return i;
    }
    return -1;
}

// Clears the previous plan first. Every return stores its status in m_planStatus, so a failure
// leaves no rows and status keeps reporting it.
CommissionPlan::Status CommissionPlan::planFromStart(const QList<int> &devices, Ipv4Word start, Ipv4Word mask,
                                                     Ipv4Word gateway, const AddressProbe &probe)
{
    m_rows.clear();
    m_notFound.clear();
    m_answering.clear();
    if (devices.isEmpty())
        return m_planStatus = Status::NoDevices;
    if (!isSubnetMask(mask) || !isHostAddress(start, mask) || !gatewayInSubnet(start, mask, gateway))
        return m_planStatus = Status::BadStart;

    // Addresses held by listed devices are never candidates, so no planned row takes one.
    QSet<Ipv4Word> held;
    for (const FoundDevice &device : m_listed)
        held.insert(device.address);
    // With a 24-bit mask the broadcast is the start's network with its last byte 255, so
    // candidates stop at last byte 254.
    const Ipv4Word broadcast = (start & mask) | ~mask;
    const int needed = int(devices.size());
    QList<Ipv4Word> accepted;
    Ipv4Word next = start;
    while (accepted.size() < needed) {
        // The next candidates, as many as are still missing, probed side by side.
        std::vector<Ipv4Word> candidates;
        // Each round takes only as many candidates as are still missing, skipping the gateway and
        // held addresses. For example, needing 3 from last byte 10 with 11 answering, the first
        // round probes 10 to 12 and accepts two, and the second probes 13.
        while (next < broadcast && int(candidates.size()) < needed - accepted.size()) {
            if (next != gateway && !held.contains(next))
                candidates.push_back(next);
            ++next;
        }
        // Reaching the broadcast with devices still unplaced is a shortage, whether or not some
        // addresses were accepted.
        if (candidates.empty())
            return m_planStatus = Status::Shortage;
        const std::vector<PingOutcome> outcomes = probeAddresses(candidates, probe);
        for (size_t i = 0; i < candidates.size(); ++i) {
            // One failed probe ends the plan at once, even if others in the round answered.
            if (outcomes[i] == PingOutcome::Failed)
                return m_planStatus = Status::ProbeFailed;
            if (outcomes[i] == PingOutcome::NoAnswer)
                accepted.append(candidates[i]);
            else
                m_answering.append(candidates[i]);
        }
    }
    // accepted rises with next, so the devices get addresses in the order given, lowest first;
    // they were probed already, hence Free.
    for (int i = 0; i < needed; ++i) {
        CommissionRow row;
        row.device = devices[i];
        row.planned = accepted[i];
        row.mask = mask;
        row.gateway = gateway;
        row.check = CommissionRow::Check::Free;
        m_rows.append(row);
    }
    return m_planStatus = Status::Ready;
}

CommissionPlan::Status CommissionPlan::planFromFile(const AddressPlanFile &file, const AddressProbe &probe)
{
    m_rows.clear();
    m_notFound.clear();
    m_answering.clear();
    // QHash::insert replaces, so when two listed devices share a MAC the later one is planned.
    QHash<QString, int> deviceOfMac;
    for (int i = 0; i < m_listed.size(); ++i) {
        if (!m_listed[i].mac.isEmpty())
            deviceOfMac.insert(m_listed[i].mac, i);
    }
    for (const PlanEntry &entry : file.entries) {
        const auto found = deviceOfMac.constFind(entry.mac);
        if (found == deviceOfMac.constEnd()) {
            // File entries whose MAC no listed device has go to m_notFound and get no row.
            m_notFound.append(entry);
            continue;
        }
        CommissionRow row;
        row.device = found.value();
        row.fileLine = entry.line;
        row.planned = entry.address;
        row.mask = entry.mask;
        row.gateway = entry.gateway;
        row.httpPort = entry.httpPort;
        row.tcpPort = entry.tcpPort;
        m_rows.append(row);
    }
    // Ready has to be set before probeRows, whose status call would otherwise return the stored
    // status instead of judging the rows.
    m_planStatus = Status::Ready;
    checkAllRows();
    return probeRows(probe);
}

// The tests run in this order: an invalid address first, then the device's own current one
// (Unchanged, not a conflict with itself), then one another listed device holds, then one another
// row plans; an address that passes all of them is Unprobed. The row's mask and gateway are used
// with the given address, so a typed address can be tried before it is stored.
CommissionRow::Check CommissionPlan::staticCheck(int row, Ipv4Word address) const
{
    const CommissionRow &planned = m_rows[row];
    if (!isSubnetMask(planned.mask) || !isHostAddress(address, planned.mask) || address == planned.gateway
        || !gatewayInSubnet(address, planned.mask, planned.gateway))
        return CommissionRow::Check::Invalid;
    if (m_listed[planned.device].address == address)
        return CommissionRow::Check::Unchanged;
    if (listedHolding(address) >= 0)
        return CommissionRow::Check::HeldByListed;
    for (int other = 0; other < m_rows.size(); ++other) {
        if (other != row && m_rows[other].planned == address)
            return CommissionRow::Check::PlannedTwice;
    }
    return CommissionRow::Check::Unprobed;
}

void CommissionPlan::checkAllRows()
{
    for (int row = 0; row < m_rows.size(); ++row) {
        CommissionRow &planned = m_rows[row];
        planned.check = staticCheck(row, planned.planned);
        const int holder = listedHolding(planned.planned);
        // conflictMac names the holder only for HeldByListed rows and is cleared for the rest.
        planned.conflictMac = planned.check == CommissionRow::Check::HeldByListed ? m_listed[holder].mac : QString();
    }
}

// Only an address that staticCheck finds Unprobed or Unchanged is stored. An Unprobed one keeps
// status at Conflicts until probeRows pings it.
bool CommissionPlan::setPlannedAddress(int row, const QString &typed, QString *problem)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    Ipv4Word address = 0;
    if (!readIpv4Address(QString(), typed.trimmed(), &address, nullptr)) {
        if (problem)
            *problem = text(QT_TRANSLATE_NOOP("CommissionPlan", "%1 is not an IPv4 address")).arg(typed.trimmed());
        return false;
    }
    // The refusal is described from a copy, so the stored row stays as it was.
    CommissionRow probe = m_rows[row];
    const CommissionRow::Check check = staticCheck(row, address);
    if (check != CommissionRow::Check::Unprobed && check != CommissionRow::Check::Unchanged) {
        probe.planned = address;
        probe.check = check;
        const int holder = listedHolding(address);
        probe.conflictMac = holder >= 0 ? m_listed[holder].mac : QString();
        if (problem)
            *problem = checkText(probe);
        return false;
    }
    m_rows[row].planned = address;
    m_rows[row].check = check;
    m_rows[row].conflictMac.clear();
    // Rows that shared the old address may be free now.
    for (int other = 0; other < m_rows.size(); ++other) {
        if (other != row && m_rows[other].check == CommissionRow::Check::PlannedTwice)
            m_rows[other].check = staticCheck(other, m_rows[other].planned);
    }
    return true;
}

// Only Unprobed rows are pinged, all in one batch. Outcomes come back by position, so probed maps
// each outcome to its row.
CommissionPlan::Status CommissionPlan::probeRows(const AddressProbe &probe)
{
    std::vector<Ipv4Word> addresses;
    QList<int> probed;
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].check == CommissionRow::Check::Unprobed) {
            addresses.push_back(m_rows[row].planned);
            probed.append(row);
        }
    }
    const std::vector<PingOutcome> outcomes = probeAddresses(addresses, probe);
    for (int i = 0; i < probed.size(); ++i) {
        CommissionRow &row = m_rows[probed[i]];
        switch (outcomes[size_t(i)]) {
        case PingOutcome::NoAnswer: row.check = CommissionRow::Check::Free; break;
        case PingOutcome::Answered: row.check = CommissionRow::Check::Answers; break;
        case PingOutcome::Failed: row.check = CommissionRow::Check::ProbeFailed; break;
        }
    }
    return status();
}

// A planning failure stored in m_planStatus wins. Otherwise any ProbeFailed row outranks
// conflicts, and any row neither Free nor Unchanged, Unprobed included, is a conflict.
CommissionPlan::Status CommissionPlan::status() const
{
    if (m_planStatus != Status::Ready)
        return m_planStatus;
    if (m_rows.isEmpty())
        return Status::NoDevices;
    bool probeFailed = false, conflicts = false;
    for (const CommissionRow &row : m_rows) {
        probeFailed |= row.check == CommissionRow::Check::ProbeFailed;
        conflicts |= !isFree(row.check);
    }
    if (probeFailed)
        return Status::ProbeFailed;
    return conflicts ? Status::Conflicts : Status::Ready;
}

// Writes nothing and returns false unless status is Ready. Otherwise every row is written, rowDone
// is called as each one finishes, and true is returned.
bool CommissionPlan::apply(const QByteArray &password, const NetWrite &write, const std::function<void(int row)> &rowDone)
{
    if (status() != Status::Ready)
        return false;
    // ONVIF rows are written through their sessions, the others with the write without log-in.
    std::vector<NET_COMMON_CONFIG> records;
    // One char per row rather than vector<bool>, whose elements share bytes, so each write sets
    // its own entry.
    std::vector<char> restartNeeded(size_t(m_rows.size()), 0);
    for (const CommissionRow &row : m_rows) {
        // Records are built for every row, ONVIF rows included, so index i of records matches row
        // i. A planned port replaces the listed one only when it is 0 or more.
        NET_COMMON_CONFIG record = batchNetRecord(m_listed[row.device].net, row.planned, row.mask, row.gateway, password);
        if (row.httpPort >= 0)
            record.HttpPort = row.httpPort;
        if (row.tcpPort >= 0)
            record.TCPPort = row.tcpPort;
        records.push_back(record);
    }
    const auto writeRow = [&](int i) {
        const CommissionRow &row = m_rows[i];
        if (const std::shared_ptr<OnvifRow> &onvif = m_listed[row.device].onvif) {
            bool restart = false;
            const int code = writeOnvifAddress(*onvif, row.planned, row.mask, row.gateway, &restart);
            restartNeeded[size_t(i)] = restart;
            return code;
        }
        return write(records[size_t(i)]);
    };
    // Every planned address is free and none is another row's present one, so the writes may
    // meet the devices in any order.
    writeSideBySide(int(records.size()), writeRow, [&](int i, int code) {
        // ONVIF writes succeed above 0. The other writes take 0 and 1 as written and
        // SDK_SAVED_RESTART_NEEDED as saved but awaiting a restart. Anything else is Refused, with
        // the code kept for outcomeText.
        CommissionRow &row = m_rows[i];
        row.writeCode = code;
        if (m_listed[row.device].onvif)
            row.outcome = code <= 0                ? CommissionRow::Outcome::Refused
                        : restartNeeded[size_t(i)] ? CommissionRow::Outcome::RestartNeeded
                                                   : CommissionRow::Outcome::Written;
        else if (code == 0 || code == 1)
            row.outcome = CommissionRow::Outcome::Written;
        else if (code == SDK_SAVED_RESTART_NEEDED)
            row.outcome = CommissionRow::Outcome::RestartNeeded;
        else
            row.outcome = CommissionRow::Outcome::Refused;
        if (rowDone)
            rowDone(i);
    });
    // The admin password is wiped from the built records once writeSideBySide has returned.
    for (NET_COMMON_CONFIG &record : records)
        memset(record.Password, 0, sizeof record.Password);
    return true;
}

// Finds each row's device in found by MAC; seenAt is 0 when the device is missing. A row answers
// only at its planned address and, when a TCP port was planned for a device not using ONVIF, only
// on that port. Returns true only when there are rows and all of them answer.
bool CommissionPlan::verify(const QList<FoundDevice> &found)
{
    QHash<QString, const FoundDevice *> byMac;
    for (const FoundDevice &device : found) {
        if (!device.mac.isEmpty())
            byMac.insert(device.mac, &device);
    }
    bool all = !m_rows.isEmpty();
    for (CommissionRow &row : m_rows) {
        const FoundDevice *device = byMac.value(m_listed[row.device].mac, nullptr);
        row.seenAt = device ? device->address : 0;
        if (!device)
            row.verify = CommissionRow::Verify::Missing;
        else if (device->address == row.planned
                 && (row.tcpPort < 0 || device->onvif || device->tcpPort == row.tcpPort))
            row.verify = CommissionRow::Verify::Answers;
        else
            row.verify = CommissionRow::Verify::Elsewhere;
        all &= row.verify == CommissionRow::Verify::Answers;
    }
    return all;
}

// Asks each ONVIF device's session where the device is now. Devices without a session, with a
// failed interface query, or with a host that is not IPv4 are left out, and the MAC comes from the
// first interface that has one.
QList<FoundDevice> CommissionPlan::onvifDevicesNow() const
{
    QList<FoundDevice> found;
    for (const FoundDevice &listed : m_listed) {
        if (!listed.onvif)
            continue;
        const std::shared_ptr<OnvifSession> session = listed.onvif->session();
        std::vector<OnvifNetworkInterface> interfaces;
        if (!session || session->getNetworkInterfaces(&interfaces) <= 0)
            continue;
        FoundDevice now;
        now.onvif = listed.onvif;
        if (!parseIpv4(session->deviceService().host, &now.address))
            continue;
        for (const OnvifNetworkInterface &i : interfaces)
            if (!i.mac.isEmpty() && now.mac.isEmpty())
                now.mac = macKey(i.mac);
        found << now;
    }
    return found;
}

QString CommissionPlan::checkText(const CommissionRow &row)
{
    switch (row.check) {
    case CommissionRow::Check::Unprobed: return text(QT_TRANSLATE_NOOP("CommissionPlan", "not probed yet"));
    case CommissionRow::Check::Free: return text(QT_TRANSLATE_NOOP("CommissionPlan", "free"));
    case CommissionRow::Check::Unchanged: return text(QT_TRANSLATE_NOOP("CommissionPlan", "unchanged"));
    case CommissionRow::Check::HeldByListed: return text(QT_TRANSLATE_NOOP("CommissionPlan", "%1 is held by the device %2")).arg(ipv4Text(row.planned), row.conflictMac);
    case CommissionRow::Check::PlannedTwice: return text(QT_TRANSLATE_NOOP("CommissionPlan", "%1 is planned for another device too")).arg(ipv4Text(row.planned));
    case CommissionRow::Check::Answers: return text(QT_TRANSLATE_NOOP("CommissionPlan", "%1 answers on the network: in use")).arg(ipv4Text(row.planned));
    case CommissionRow::Check::ProbeFailed: return text(QT_TRANSLATE_NOOP("CommissionPlan", "the probe could not run"));
    case CommissionRow::Check::Invalid: return text(QT_TRANSLATE_NOOP("CommissionPlan", "%1 is not a host address of the subnet, or is the gateway")).arg(ipv4Text(row.planned));
    }
    return {};
}

QString CommissionPlan::outcomeText(const CommissionRow &row)
{
    switch (row.outcome) {
    case CommissionRow::Outcome::Pending: return QString();
    case CommissionRow::Outcome::Written: return text(QT_TRANSLATE_NOOP("CommissionPlan", "written"));
    case CommissionRow::Outcome::RestartNeeded: return text(QT_TRANSLATE_NOOP("CommissionPlan", "saved; takes effect after a restart"));
    case CommissionRow::Outcome::Refused: return text(QT_TRANSLATE_NOOP("CommissionPlan", "refused (%1)")).arg(row.writeCode);
    }
    return {};
}

QString CommissionPlan::verifyText(const CommissionRow &row)
{
    switch (row.verify) {
    case CommissionRow::Verify::Pending: return QString();
    case CommissionRow::Verify::Answers: return text(QT_TRANSLATE_NOOP("CommissionPlan", "answers"));
    case CommissionRow::Verify::Missing: return text(QT_TRANSLATE_NOOP("CommissionPlan", "did not answer"));
    case CommissionRow::Verify::Elsewhere: return text(QT_TRANSLATE_NOOP("CommissionPlan", "answers at %1")).arg(ipv4Text(row.seenAt));
    }
    return {};
}

QString CommissionPlan::statusText(Status status)
{
    switch (status) {
    case Status::Ready: return text(QT_TRANSLATE_NOOP("CommissionPlan", "Every planned address is free."));
    case Status::NoDevices: return text(QT_TRANSLATE_NOOP("CommissionPlan", "No device to plan."));
    case Status::BadStart: return text(QT_TRANSLATE_NOOP("CommissionPlan", "The start address, mask and gateway do not form a subnet with the start address as a host."));
    case Status::Shortage: return text(QT_TRANSLATE_NOOP("CommissionPlan", "The subnet has too few free addresses from the start address on."));
    case Status::ProbeFailed: return text(QT_TRANSLATE_NOOP("CommissionPlan", "The probe could not run, so the planned addresses were not checked."));
    case Status::Conflicts: return text(QT_TRANSLATE_NOOP("CommissionPlan", "Some planned addresses are taken; nothing is written."));
    }
    return {};
}
