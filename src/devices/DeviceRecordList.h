#pragma once
// The records behind the device table (the device list): one record per row, in row order.
//
// Records are shared: a worker that needs a row's live record (an upgrade callback) holds its
// own reference, so clearing the list never frees a record a job can still reach. Every access
// takes hListLock, the device-list lock, for the lookup and the copy only; SDK calls are made on
// copies, outside the lock.
//
// A row of an ONVIF device also holds its OnvifRow (devices/OnvifRow.h): the device service, the
// credentials and the session; rows of our own devices hold none. It moves with its record.
//
// Jobs that work on the listed devices in the background (reset runs, upgrades) register with
// beginJob()/endJob(); the panel refuses to rebuild the list while any is running.
#include "devices/records/DeviceRecords.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class OnvifRow;

class DeviceRecordList {
public:
    using Record = std::shared_ptr<DEV_INFO>;
    using Onvif = std::shared_ptr<OnvifRow>;

    // Appends a copy of record as the last row, with nIndex set to that row, and the ONVIF device
    // behind it (none for our own devices). Returns the row's live record, whose address the table
    // keeps.
    DEV_INFO *append(const DEV_INFO &record, Onvif onvif = nullptr);
    // Inserts a copy of record at row (0..size()), moving the rows from there down by one; every
    // record's nIndex stays its row. Returns the new row's live record.
    DEV_INFO *insert(int row, const DEV_INFO &record, Onvif onvif = nullptr);
    // Removes row (the rows below move up, their nIndex with them) and hands its record over;
    // nullptr when there is no such row.
    Record remove(int row);
    // Removes every row and hands the records to the caller (to log them out).
    std::vector<Record> takeAll();

    int size() const;
    // The live record of row, or nullptr. Kept alive for as long as the caller holds it.
    Record share(int row) const;
    // Copies the whole record of row into out; false when the row holds no record.
    bool copyRow(int row, DEV_INFO *out) const;
    // The ONVIF device of row, nullptr for a row of our own protocol (or no such row).
    Onvif onvif(int row) const;
    // Makes row an ONVIF row (onvif set) or a row of our own protocol (nullptr).
    bool setOnvif(int row, Onvif onvif);
    // Runs change on the live record of row under the lock; false when the row holds no record.
    bool modifyRow(int row, const std::function<void(DEV_INFO &)> &change);

    // Counts list rebuilds; a change queued for the table is dropped when the count has moved on.
    uint64_t generation() const;
    // Runs action under the lock with the current generation, so that actions of several
    // threads happen one after the other in the order they took the lock.
    void withListLock(const std::function<void(uint64_t generation)> &action) const;

    void beginJob();
    void endJob();
    bool jobsRunning() const;

private:
    mutable std::mutex hListLock;
    std::vector<Record> records;
    std::vector<Onvif> onvifRows;   // beside records, row for row
    uint64_t listGeneration = 0;
    std::atomic<int> runningJobs{0};
};
