/*
 * Setters fill the timeout and record before start(); run() then writes the reset on the worker
 * thread and emits stop(result, row).
 */
#include "maintenance/CResetConfigThread.h"

#include "maintenance/DeviceOperations.h"

CResetConfigThread::CResetConfigThread(QObject *parent)
    : QThread(parent)
{
}

void CResetConfigThread::setTimeout(int timeoutMs)
{
    timeout = timeoutMs;
}

void CResetConfigThread::setDevInfo(const DEV_INFO &info)
{
    devInfo = info;
}

void CResetConfigThread::run()
{
    emit stop(writeFactoryReset(devInfo.lLoginID, timeout), devInfo.nIndex);
}
