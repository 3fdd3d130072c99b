/*
 * Keeps one ONVIF device's state, session and credentials behind m_mutex, so any thread may call
 * it. Each method copies what it needs under the lock and makes slow network calls outside it on a
 * session pointer. login builds a fresh session and publishes it only on success. record() and
 * onvifRowCells turn a state snapshot into a DEV_INFO and into table texts. loginOnvifDevices logs
 * many rows in on a bounded pool of threads.
 */
#include "devices/OnvifRow.h"

#include "base/Ipv4Address.h"
#include "base/LocalText.h"
#include "devices/DeviceRowCells.h"
#include "devices/search/OnvifMerge.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <thread>

OnvifRow::OnvifRow(const OnvifAddress &address, const OnvifDevice &probed) : m_probed(probed)
{
    m_state.address = address;
}

OnvifRowState OnvifRow::state() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}

OnvifAddress OnvifRow::address() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state.address;
}

QString OnvifRow::mac() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state.mac;
}

void OnvifRow::setTimeouts(const OnvifTimeouts &timeouts)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_timeouts = timeouts;
}

// The row is marked logged out and its old session dropped before the network calls, so a failed
// log-in never leaves a stale session behind. The lock is not held while the device answers.
int OnvifRow::login(const QString &user, const QString &password, const QString &expectedMac)
{
    OnvifAddress address;
    OnvifTimeouts timeouts;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        address = m_state.address;
        timeouts = m_timeouts;
        m_state.user = user;
        m_state.loggedIn = false;
        m_session.reset();
    }
    auto session = std::make_shared<OnvifSession>(address);
    session->setTimeouts(timeouts);
    session->setExpectedMac(expectedMac);
    int result = session->login(user, password);
    QStringList gateways;
    // A failed gateway read counts as a failed log-in, so the row is never logged in without its
    // gateway having been asked.
    if (result > 0)
        result = session->getNetworkDefaultGateway(&gateways);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_state.lastError = session->lastError();
    if (result <= 0) {
        // The session may still report a positive code although a later step failed; the failing
        // result replaces it so lastError.code is <= 0 after any failure. For example, login 1
        // then a gateway result of -2 leaves code -2.
        if (m_state.lastError.code > 0)
            m_state.lastError.code = result;
        return result;
    }
    m_state.loggedIn = true;
    m_state.https = !session->plainHttp();
    m_state.mac = session->mac();
    m_state.information = session->information();
    m_state.networkInterface = session->networkInterface();
    m_state.gateway = gateways.value(0);
    // Only a fully read log-in is published; session() returns it from now on.
    m_session = std::move(session);
    return result;
}

void OnvifRow::keepCredentials(const QString &user, const QString &password)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_keptUser = user;
    m_keptPassword = password;
}

int OnvifRow::loginWithKeptCredentials()
{
    QString user, password;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        user = m_keptUser;
        password = m_keptPassword;
    }
    // An empty kept user means nothing was kept, so no log-in is attempted.
    if (user.isEmpty()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state.lastError = OnvifError{ONVIF_NOT_LOGGED_IN, QString()};
        return ONVIF_NOT_LOGGED_IN;
    }
    // The MAC the last log-in read is passed as the expected MAC, so a re-login checks it is the
    // same device; before any log-in it is empty.
    return login(user, password, mac());
}

bool OnvifRow::loggedIn() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state.loggedIn;
}

void OnvifRow::logout()
{
    std::shared_ptr<OnvifSession> session;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state.loggedIn = false;
        // The swap takes the session out under the lock, and the slow logout call runs after it is
        // released. Callers still holding the session keep it alive.
        session.swap(m_session);
    }
    if (session)
        session->logout();
}

std::shared_ptr<OnvifSession> OnvifRow::session() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_session;
}

void OnvifRow::refresh()
{
    // All session reads happen before m_mutex is taken; the lock is held only to copy the results
    // in.
    const std::shared_ptr<OnvifSession> session = this->session();
    if (!session)
        return;
    OnvifAddress service = session->deviceService();
    const OnvifNetworkInterface networkInterface = session->networkInterface();
    const OnvifDeviceInformation information = session->information();
    const OnvifError error = session->lastError();
    std::lock_guard<std::mutex> lock(m_mutex);
    // The row keeps the address it was given (plain http) unless the device moved.
    m_state.address.host = service.host;
    // The host always follows the service, but the port is taken only from a plain-http service.
    if (!service.https)
        m_state.address.port = service.port;
    m_state.networkInterface = networkInterface;
    m_state.information = information;
    m_state.lastError = error;
}

void OnvifRow::setGateway(const QString &gateway)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_state.gateway = gateway;
}

void OnvifRow::setStreams(const std::vector<OnvifStream> &streams)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_streams = streams;
}

std::vector<OnvifStream> OnvifRow::streams() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_streams;
}

DEV_INFO OnvifRow::record() const
{
    // record() works on a copy from state(), so m_mutex is not held while the record is built.
    const OnvifRowState s = state();
    DEV_INFO record{};
    copyField(record.szIP, s.address.host.toLatin1());
    record.nPort = s.address.port;
    copyField(record.szUserName, toLocalText(s.user));
    copyField(record.NetCommon.Mac, s.mac.toLatin1());
    Ipv4Word word = 0;
    // While DHCP is on and a DHCP address is known, that address is used; otherwise the static one
    // is. Text that does not parse leaves the zeroed bytes of record{}.
    if (parseIpv4(s.networkInterface.dhcp && !s.networkInterface.dhcpAddress.isEmpty()
                      ? s.networkInterface.dhcpAddress
                      : s.networkInterface.address,
                  &word))
        ipv4ToBytes(word, record.NetCommon.HostIP);
    if (parseIpv4(maskOfPrefix(s.networkInterface.prefixLength), &word))
        ipv4ToBytes(word, record.NetCommon.Submask);
    if (parseIpv4(s.gateway, &word))
        ipv4ToBytes(word, record.NetCommon.Gateway);
    record.NetCommon.HttpPort = s.address.port;
    copyField(record.NetCommon.HostName, toLocalText(m_probed.name));
    copyField(record.DeviceInfo.SoftwareVersion, s.information.firmwareVersion.toUtf8());
    copyField(record.DeviceInfo.SerialNo, s.information.serialNumber.toUtf8());
    copyField(record.DeviceInfo.ModelName, s.information.model.toUtf8());
    // The serial number doubles as the cloud ID, as in onvifRowCells.
    copyField(record.szCloudID, s.information.serialNumber.toUtf8());
    return record;
}

OnvifAddress onvifAddressOf(const OnvifDevice &probed)
{
    OnvifAddress address;
    if (parseServiceUrl(probed.webAddress, &address))
        return address;
    // The address is reset, since a failed parse may have filled part of it; only the host is then
    // set from the address the probe answered from.
    address = OnvifAddress();
    address.host = ipv4Text(probed.address);
    return address;
}

void loginOnvifDevices(const std::vector<std::shared_ptr<OnvifRow>> &devices, const QString &user,
                       const QString &password, int parallel)
{
    std::atomic<size_t> next{0};
    // Threads are capped by both the device count and parallel (at least 1). For example, 5
    // devices with parallel 16 give 5 threads, 40 devices give 16, and 0 devices start none.
    const int threads = std::clamp(int(devices.size()), 0, std::max(parallel, 1));
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i)
        workers.emplace_back([&] {
            // next++ is an atomic fetch, so each index is claimed by exactly one worker, and a
            // worker stops at the first index past the end.
            for (size_t at = next++; at < devices.size(); at = next++) {
                devices[at]->keepCredentials(user, password);
                devices[at]->login(user, password);
            }
        });
    for (std::thread &worker : workers)
        worker.join();
}

QList<QString> onvifRowCells(const OnvifRowState &state, int row)
{
    QList<QString> cells(DEVICE_COLUMN_COUNT);
    // The NO. cell counts from 1: row 0 shows "1".
    cells[COL_NO] = QString::number(row + 1);
    cells[COL_IP] = state.address.host;
    cells[COL_PORT] = QString::number(state.address.port);
    cells[COL_MAC] = escapedDeviceText(state.mac);
    cells[COL_CLOUDID] = escapedDeviceText(state.information.serialNumber);
    cells[COL_VERSION] = escapedDeviceText(state.information.firmwareVersion);
    cells[COL_TYPE] = deviceTypeText(false, true);
    return cells;
}
