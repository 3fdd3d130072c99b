#pragma once
// One factory-reset run: writes the reset request to one logged-in device, on the run's own copy
// of the device's record, and reports stop(result, row).
#include "devices/records/DeviceRecords.h"

#include <QThread>

class CResetConfigThread : public QThread {
    Q_OBJECT
public:
    explicit CResetConfigThread(QObject *parent = nullptr);

    void setTimeout(int timeoutMs);
    // Takes a whole copy; later changes to the caller's record do not reach the run.
    void setDevInfo(const DEV_INFO &devInfo);

signals:
    void stop(int ret, int nIndex);

protected:
    void run() override;

private:
    int timeout = 8000;
    DEV_INFO devInfo{};
};
