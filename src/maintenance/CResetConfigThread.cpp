#include "maintenance/CResetConfigThread.h"

#include "maintenance/DeviceOperations.h"

CResetConfigThread::CResetConfigThread(QObject *parent)
    : QThread(parent)
{
}

void CResetConfigThread::setTimeout(int timeoutMs)
{
    nTimeout = timeoutMs;
}

void CResetConfigThread::setDevInfo(const DEV_INFO &info)
{
    devInfo = info;
}

void CResetConfigThread::run()
{
    emit stop(writeFactoryReset(devInfo.lLoginID, nTimeout), devInfo.nIndex);
}
