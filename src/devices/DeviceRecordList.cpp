/*
 * Keeps the device records as shared pointers in row order, with a parallel vector of ONVIF
 * devices. Every member except the job counter holds hListLock for its whole body. append, insert
 * and remove keep each record's nIndex equal to its position and move the ONVIF entry together
 * with its record. takeAll empties both vectors and advances the generation.
 */
#include "devices/DeviceRecordList.h"

#include "devices/OnvifRow.h"

#include <algorithm>

DEV_INFO *DeviceRecordList::append(const DEV_INFO &record, Onvif onvif)
{
    std::lock_guard<std::mutex> lock(hListLock);
    auto stored = std::make_shared<DEV_INFO>(record);
    // The new row's index is the size before push_back; for example, a list of 3 rows gives the
    // new record nIndex 3.
    stored->nIndex = int32_t(records.size());
    records.push_back(stored);
    onvifRows.push_back(std::move(onvif));
    return stored.get();
}

DEV_INFO *DeviceRecordList::insert(int row, const DEV_INFO &record, Onvif onvif)
{
    std::lock_guard<std::mutex> lock(hListLock);
    // Out-of-range rows are clamped, so -1 inserts at the front and any row past the end appends.
    row = std::clamp(row, 0, int(records.size()));
    auto stored = std::make_shared<DEV_INFO>(record);
    records.insert(records.begin() + row, stored);
    onvifRows.insert(onvifRows.begin() + row, std::move(onvif));
    // Only the rows from the insertion point down have shifted, so only they are renumbered.
    for (size_t i = size_t(row); i < records.size(); ++i)
        records[i]->nIndex = int32_t(i);
    return stored.get();
}

DeviceRecordList::Record DeviceRecordList::remove(int row)
{
    std::lock_guard<std::mutex> lock(hListLock);
    if (row < 0 || row >= int(records.size()))
        return nullptr;
    // The shared pointer is taken before erase, so the record outlives its removal for as long as
    // the caller holds it.
    Record taken = records[size_t(row)];
    records.erase(records.begin() + row);
    onvifRows.erase(onvifRows.begin() + row);
    for (size_t i = size_t(row); i < records.size(); ++i)
        records[i]->nIndex = int32_t(i);
    return taken;
}

std::vector<DeviceRecordList::Record> DeviceRecordList::takeAll()
{
    std::lock_guard<std::mutex> lock(hListLock);
    ++listGeneration;
    std::vector<Record> taken;
    // swap hands the records over without copying and leaves records empty; the ONVIF devices are
    // released rather than returned.
    taken.swap(records);
    onvifRows.clear();
    return taken;
}

int DeviceRecordList::size() const
{
    std::lock_guard<std::mutex> lock(hListLock);
    return int(records.size());
}

DeviceRecordList::Record DeviceRecordList::share(int row) const
{
    std::lock_guard<std::mutex> lock(hListLock);
    if (row < 0 || row >= int(records.size()))
        return nullptr;
    return records[size_t(row)];
}

bool DeviceRecordList::copyRow(int row, DEV_INFO *out) const
{
    std::lock_guard<std::mutex> lock(hListLock);
    if (row < 0 || row >= int(records.size()) || !out)
        return false;
    *out = *records[size_t(row)];
    return true;
}

DeviceRecordList::Onvif DeviceRecordList::onvif(int row) const
{
    std::lock_guard<std::mutex> lock(hListLock);
    // Bounds are checked against onvifRows, which stays as long as records.
    if (row < 0 || row >= int(onvifRows.size()))
        return nullptr;
    return onvifRows[size_t(row)];
}

bool DeviceRecordList::setOnvif(int row, Onvif onvif)
{
    std::lock_guard<std::mutex> lock(hListLock);
    if (row < 0 || row >= int(onvifRows.size()))
        return false;
    onvifRows[size_t(row)] = std::move(onvif);
    return true;
}

bool DeviceRecordList::modifyRow(int row, const std::function<void(DEV_INFO &)> &change)
{
    std::lock_guard<std::mutex> lock(hListLock);
    if (row < 0 || row >= int(records.size()))
        return false;
    change(*records[size_t(row)]);
    return true;
}

uint64_t DeviceRecordList::generation() const
{
    std::lock_guard<std::mutex> lock(hListLock);
    return listGeneration;
}

void DeviceRecordList::withListLock(const std::function<void(uint64_t generation)> &action) const
{
    std::lock_guard<std::mutex> lock(hListLock);
    action(listGeneration);
}

void DeviceRecordList::beginJob()
{
    // The counter is atomic, so jobs register and unregister without taking the list lock.
    runningJobs.fetch_add(1);
}

void DeviceRecordList::endJob()
{
    runningJobs.fetch_sub(1);
}

bool DeviceRecordList::jobsRunning() const
{
    return runningJobs.load() > 0;
}
