#pragma once
// Commissioning many devices at once: a plan of one new address per device, checked against
// every listed device and against the wire before anything is written, then written with the
// write without log-in (side by side) and verified by a new search.
//
// A plan comes from a start address (the ticked devices take the next free addresses, in
// order) or from a plan file (devices found by their MAC). A planned address is free when no
// listed device holds it, no other row plans it, and nothing answers the reachability probe
// there (a PC or printer already using it). Nothing is written unless every row is free.
#include "devices/OnvifRow.h"
#include "devices/records/DeviceRecords.h"
#include "network/addressing/AddressPlanFile.h"
#include "network/addressing/AddressProbes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// A device a search found: one of our protocol, or a logged-in ONVIF device (the ONVIF probe
// gives no MAC: the log-in reads it).
struct FoundDevice {
    NET_COMMON_CONFIG net{};   // its network record as the search gave it (the write starts from it)
    QString mac;               // canonical (canonicalMac); empty when the device sent none usable
    Ipv4Word address = 0;
    int tcpPort = 0;
    std::shared_ptr<OnvifRow> onvif;   // set for an ONVIF device: written through its session
};
FoundDevice foundDeviceOf(const SDK_CONFIG_NET_COMMON_V2 &record);
FoundDevice foundDeviceOf(const DEV_INFO &record);
// A logged-in ONVIF device (its ports are not planned: an HTTP or TCP port of the plan is kept
// as the device has it).
FoundDevice foundDeviceOf(const std::shared_ptr<OnvifRow> &device);
QList<FoundDevice> foundDevicesOf(const std::vector<SDK_CONFIG_NET_COMMON_V2> &records);

struct CommissionRow {
    int device = -1;    // index into the plan's listed devices
    int fileLine = 0;   // the plan file's line, 0 for a plan from a start address
    Ipv4Word planned = 0;
    Ipv4Word mask = 0;
    Ipv4Word gateway = 0;
    int httpPort = -1;   // -1: keep the device's
    int tcpPort = -1;

    enum class Check {
        Unprobed,       // passes every check but the probe, which has not run yet
        Free,           // nothing holds or answers at the address
        Unchanged,      // the device's own present address: nothing to probe
        HeldByListed,   // a listed device holds it (conflictMac says which)
        PlannedTwice,   // another row plans it too
        Answers,        // something answers the probe there
        ProbeFailed,    // the probe could not run
        Invalid,        // not a host address of its subnet, or the gateway
    };
    Check check = Check::Unprobed;
    QString conflictMac;

    enum class Outcome { Pending,
                         Written,
                         RestartNeeded,
                         Refused };
    Outcome outcome = Outcome::Pending;
    int writeCode = 0;

    enum class Verify { Pending,
                        Answers,
                        Missing,
                        Elsewhere };
    Verify verify = Verify::Pending;
    Ipv4Word seenAt = 0;   // Elsewhere: where the device answered
};

class CommissionPlan {
public:
    explicit CommissionPlan(QList<FoundDevice> listed);

    enum class Status {
        Ready,         // every row is free
        NoDevices,     // nothing to plan
        BadStart,      // the start address is not a host address of the subnet mask and gateway give
        Shortage,      // the subnet has too few free addresses from the start on
        ProbeFailed,   // the probe could not run
        Conflicts,     // some rows are not free (see their checks)
    };

    // The devices (indexes into the listed ones) take the free addresses counting up from start,
    // in order, within the subnet of mask: never the network or broadcast address, the gateway,
    // an address a listed device holds, or one that answers the probe.
    Status planFromStart(const QList<int> &devices, Ipv4Word start, Ipv4Word mask, Ipv4Word gateway,
                         const AddressProbe &probe);
    // One row per entry whose MAC is listed, in file order; the others are notFound(). The rows
    // are checked and probed.
    Status planFromFile(const AddressPlanFile &file, const AddressProbe &probe);
    QList<PlanEntry> notFound() const { return m_notFound; }
    // Addresses a plan from a start address passed over because something answered there.
    QList<Ipv4Word> answering() const { return m_answering; }

    const QList<FoundDevice> &listed() const { return m_listed; }
    const QList<CommissionRow> &rows() const { return m_rows; }

    // An address typed for row: refused (with *problem, translated) when it is not an address,
    // not a host address of the row's subnet, the gateway, held by a listed device or planned for
    // another row. Accepted, it still needs the probe (check Unprobed).
    bool setPlannedAddress(int row, const QString &text, QString *problem);
    // Probes every row whose check is Unprobed.
    Status probeRows(const AddressProbe &probe);
    // Ready when every row is Free or Unchanged.
    Status status() const;

    // Writes every row's address, mask, gateway and ports (when given) with the admin password;
    // write returns the SDK's code (0 or 1 written, SDK_SAVED_RESTART_NEEDED, else refused).
    // ONVIF devices are written through their session instead (address, mask and gateway), and
    // their code is the ONVIF client's. The writes run side by side (writeSideBySide: write is
    // called from several threads at once); rowDone(row) follows each row's write in row order,
    // on the calling thread. Refuses (false) unless status() is Ready.
    using NetWrite = std::function<int(const NET_COMMON_CONFIG &record)>;
    bool apply(const QByteArray &password, const NetWrite &write, const std::function<void(int row)> &rowDone = {});

    // Marks each row by whether its device answered the new search at the planned address (and
    // TCP port, when planned). Returns true when every row's device does.
    bool verify(const QList<FoundDevice> &found);
    // The listed ONVIF devices as they answer now, each asked over its session (which follows a
    // device to its new address): the address it answered at and the MAC it reports. Devices
    // that do not answer are left out. For verify(), beside a new search.
    QList<FoundDevice> onvifDevicesNow() const;

    // Texts for tables and the command line (translated, context CommissionPlan).
    static QString checkText(const CommissionRow &row);
    static QString outcomeText(const CommissionRow &row);
    static QString verifyText(const CommissionRow &row);
    static QString statusText(Status status);

private:
    CommissionRow::Check staticCheck(int row, Ipv4Word address) const;
    void checkAllRows();
    int listedHolding(Ipv4Word address) const;

    QList<FoundDevice> m_listed;
    QList<CommissionRow> m_rows;
    QList<PlanEntry> m_notFound;
    QList<Ipv4Word> m_answering;
    Status m_planStatus = Status::NoDevices;
};
