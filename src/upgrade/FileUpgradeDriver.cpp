/*
 * Checks the program file and rows before anything is sent, then runs one thread that has the
 * worker upgrade each row in turn until cancelled or the worker is stopping. tryBeginRun and
 * endRun bracket each run, and stop or the destructor joins the thread.
 */
#include "upgrade/FileUpgradeDriver.h"

#include "devices/sdk/DeviceSdk.h"
#include "upgrade/logo/LogoProgram.h"

#include <QFileInfo>

FileUpgradeDriver::~FileUpgradeDriver()
{
    stop();
}

FileUpgradeDriver::Start FileUpgradeDriver::start(const QString &programPath, const QList<int> &rows)
{
    if (programPath.isEmpty())
        return Start::NoProgram;
    if (rows.isEmpty())
        return Start::NoDevice;
    const QFileInfo program(programPath);
    if (!program.isFile() || !program.isReadable())
        return Start::ProgramUnreadable;
    // Said before any log-in: the device would only be told to fail.
    if (program.size() == 0)
        return Start::ProgramEmpty;
    if (program.size() > kMaxUpgradeFileBytes)
        return Start::ProgramTooLarge;
    if (pictureNotNamedAsLogo(programPath))
        return Start::PictureNotLogo;
    if (!m_worker.tryBeginRun())
        return Start::Busy;
    waitForDriver();   // the previous driver has ended its run; it only returns now
    m_cancelled = false;
    // Assigning over a joinable std::thread would terminate the program, so the join above is
    // required; path and rows are captured by value.
    m_driver = std::thread([this, programPath, rows] {
        for (const int row : rows) {
            if (m_cancelled || m_worker.stopping())
                break;
            m_worker.upgradeDevice(row, programPath);
        }
        // Reached after a cancel too, so every begun run is ended.
        m_worker.endRun();
    });
    return Start::Started;
}

void FileUpgradeDriver::waitForDriver()
{
    if (m_driver.joinable())
        m_driver.join();
}

void FileUpgradeDriver::stop()
{
    m_cancelled = true;
    waitForDriver();
}
