#include "devices/sdk/LanDiscovery.h"

#include "base/Ipv4Address.h"
#include "base/MacAddress.h"
#include "devices/protocol/Bytes.h"
#include "devices/protocol/Frame.h"
#include "devices/protocol/Proof.h"
#include "devices/sdk/DeviceSdk.h"
#include "devices/sdk/KdfMemory.h"
#include "devices/sdk/PasswordDerivation.h"

#include <QHash>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>

using namespace proto;

namespace {

constexpr size_t kDatagramCapacity = size_t(kHeaderSize) + size_t(kMaxUdpPayload);
constexpr int kSearchReceiveBuffer = 8 * 1024 * 1024;
// How often a search that can be stopped looks at its stop flag.
constexpr int kStopPollMs = 40;

// Sends one frame to every destination; false when it reached none of them.
bool sendToAll(const Socket &socket, const std::vector<Endpoint> &destinations,
               const QByteArray &frame)
{
    bool any = false;
    for (const Endpoint &to : destinations)
        any |= sendTo(socket, frame.constData(), size_t(frame.size()), to) == IoStatus::Ok;
    return any;
}

// Waits for the reply `replyId` with `sequence` from `source` (or `otherSource`, when not 0) whose
// Mac field (after `macOffset` bytes of payload) names `mac`. Replies of other devices or other
// hosts, other requests and broken datagrams are dropped. False when the deadline passes first.
bool awaitDeviceReply(const Socket &socket, uint16_t replyId, uint32_t sequence, int macOffset,
                      const QString &mac, uint32_t source, uint32_t otherSource, const Deadline &deadline,
                      QByteArray *payload)
{
    std::vector<char> buffer(kDatagramCapacity);
    for (;;) {
        size_t size = 0;
        Endpoint from;
        if (receiveFrom(socket, buffer.data(), buffer.size(), &size, &from, deadline) != IoStatus::Ok)
            return false;
        Frame frame;
        const bool fromDevice = from.address == source || (otherSource != 0 && from.address == otherSource);
        if (!fromDevice || size > buffer.size() || !decodeDatagram(buffer.data(), size, &frame)
            || frame.header.messageId != replyId || frame.header.sequence != sequence
            || frame.payload.size() < macOffset + kNameFieldSize)
            continue;
        const char *field = frame.payload.constData() + macOffset;
        if (macKey(QString::fromLatin1(field, qsizetype(strnlen(field, kNameFieldSize)))) != mac)
            continue;
        *payload = frame.payload;
        return true;
    }
}

// The MAC (canonical), the announced address and the source address of an answer.
QByteArray answerKey(const SDK_CONFIG_NET_COMMON_V2 &reply)
{
    QByteArray key = macKey(QString::fromLatin1(reply.Mac, qsizetype(strnlen(reply.Mac, sizeof reply.Mac)))).toLatin1();
    key.append(reinterpret_cast<const char *>(reply.HostIP), sizeof reply.HostIP);
    key.append(reinterpret_cast<const char *>(reply.SourceIP), sizeof reply.SourceIP);
    return key;
}

}   // namespace

bool parseSearchReply(const void *datagram, size_t size, uint32_t sequence,
                      SDK_CONFIG_NET_COMMON_V2 *out)
{
    Frame frame;
    if (!decodeDatagram(datagram, size, &frame) || frame.header.messageId != MSG_SEARCH_REPLY
        || frame.header.sequence != sequence
        || frame.payload.size() != qsizetype(sizeof(SDK_CONFIG_NET_COMMON_V2)))
        return false;
    SDK_CONFIG_NET_COMMON_V2 record;
    memcpy(&record, frame.payload.constData(), sizeof record);
    if (record.Mac[0] == '\0')
        return false;                                     // nothing to tell the device by: the table could not list it
    memset(record.SourceIP, 0, sizeof record.SourceIP);   // the SDK's to fill, not the device's
    *out = record;
    return true;
}

SearchOutcome searchLan(const std::vector<Endpoint> &destinations,
                        SDK_CONFIG_NET_COMMON_V2 *records, int maxRecords, int timeoutMs,
                        const RangeSend &ranges, const SdkScanWatch &watch, int maxPerSource)
{
    using Clock = std::chrono::steady_clock;
    SearchOutcome outcome;
    Socket socket = udpBind(Endpoint{0, 0});
    if (!socket.valid()) {
        outcome.result = SDK_ERR_GENERIC;
        return outcome;
    }
    // Room for a large fleet answering at once; the system may grant less.
    setReceiveBufferSize(socket, kSearchReceiveBuffer);
    const uint32_t sequence = QRandomGenerator::global()->generate();
    const QByteArray request = encodeFrame(MSG_SEARCH, 0, sequence);
    const bool sent = sendToAll(socket, destinations, request);
    if (!sent && ranges.addresses.empty()) {
        outcome.result = destinations.empty() ? 0 : SDK_ERR_GENERIC;
        return outcome;
    }

    // Range datagrams are paced from the moment the one before actually left: a late wake-up
    // never makes up for lost time with a burst.
    const auto interval = std::chrono::microseconds(1000000 / std::clamp(ranges.ratePerSecond, 1, 1000000));
    size_t nextRange = 0;
    auto nextSendAt = Clock::now();
    Deadline deadline(timeoutMs);
    if (watch.onWaitSet)
        watch.onWaitSet(timeoutMs + int(std::min<int64_t>(INT32_MAX / 2, int64_t(ranges.addresses.size()) * interval.count() / 1000)));
    auto sendDueRanges = [&] {
        if (nextRange >= ranges.addresses.size() || Clock::now() < nextSendAt)
            return;
        sendTo(socket, request.constData(), size_t(request.size()),
               Endpoint{ranges.addresses[nextRange++], ranges.port});
        nextSendAt = Clock::now() + interval;
        if (nextRange == ranges.addresses.size()) {
            deadline = Deadline(timeoutMs);   // the last address gets the whole wait too
            if (watch.onWaitSet)
                watch.onWaitSet(timeoutMs);
        }
    };

    // An answer keeps one place per MAC, announced address and source address, holding its
    // latest copy, so repeated answers never push other devices out; two hosts announcing one
    // MAC both keep a place (a conflict the table shows, never one silently replacing the
    // other). Once every place is taken, the first answer of yet another device ends the
    // search as overflowed.
    QHash<QByteArray, int> placeOfAnswer;
    placeOfAnswer.reserve(std::min(maxRecords, SDK_SCAN_MAX_DEVICES));
    QHash<uint32_t, int> placesOfSource;
    std::vector<char> buffer(kDatagramCapacity);
    SDK_CONFIG_NET_COMMON_V2 reply;
    for (;;) {
        if (watch.stop && watch.stop->load())
            break;
        sendDueRanges();
        const bool sending = nextRange < ranges.addresses.size();
        if (!sending && deadline.expired())
            break;
        Deadline wait = deadline;
        if (sending) {
            const auto untilNext = std::chrono::duration_cast<std::chrono::milliseconds>(
                nextSendAt - Clock::now() + std::chrono::microseconds(999));
            wait = Deadline(int(std::max<int64_t>(0, untilNext.count())));
        }
        if (watch.stop && wait.remainingMs() > kStopPollMs)
            wait = Deadline(kStopPollMs);
        size_t size = 0;
        Endpoint from;
        const IoStatus status = receiveFrom(socket, buffer.data(), buffer.size(), &size, &from, wait);
        if (status == IoStatus::Timeout)
            continue;
        if (status != IoStatus::Ok)
            break;
        if (size > buffer.size() || !parseSearchReply(buffer.data(), size, sequence, &reply))
            continue;
        // What the device put where the SDK keeps the source is not its to say: overwritten.
        ipv4ToBytes(from.address, reply.SourceIP);
        const QByteArray key = answerKey(reply);
        const auto known = placeOfAnswer.constFind(key);
        if (known != placeOfAnswer.cend()) {
            records[*known] = reply;
        } else if (placesOfSource.value(from.address) >= maxPerSource) {
            const auto &cut = outcome.cutSources;
            if (std::find(cut.begin(), cut.end(), from.address) == cut.end()) {
                outcome.cutSources.push_back(from.address);
                if (watch.onSourceCut)
                    watch.onSourceCut(from.address);
            }
            continue;
        } else if (outcome.count < maxRecords) {
            placeOfAnswer.insert(key, outcome.count);
            ++placesOfSource[from.address];
            records[outcome.count++] = reply;
        } else {
            outcome.overflowed = true;
            break;
        }
        if (watch.onAnswer)
            watch.onAnswer(reply);
    }
    return outcome;
}

int writeWithoutLogin(const std::vector<Endpoint> &destinations, int command, int flag,
                      const NET_COMMON_CONFIG &record, int timeoutMs, uint32_t deviceAddress)
{
    // The time-out is for the device's answers: waiting for a turn to derive the password's keys
    // (many writes at once share the cores) does not count against it.
    const Deadline deadline(timeoutMs);
    const QByteArray macText = fieldText(record.Mac);
    const QString mac = macKey(QString::fromLatin1(macText));
    if (mac.isEmpty())
        return SDK_ERR_GENERIC;
    Socket socket = udpBind(Endpoint{0, 0});
    if (!socket.valid())
        return SDK_ERR_GENERIC;

    // 1. A single-use nonce, the user's salt and the derivation's cost from the device that
    // owns the MAC, at the address the search saw it at.
    const QByteArray userName = nameField(fieldText(record.UserName).constData());
    uint32_t sequence = QRandomGenerator::global()->generate();
    if (!sendToAll(socket, destinations,
                   encodeFrame(MSG_NOLOGIN_CHALLENGE, 0, sequence, nameField(macText) + userName)))
        return SDK_ERR_GENERIC;
    // A challenge whose cost is too low (below the floor, or below what the device announced
    // before) is passed over, as a host answering in the device's name would send it: the
    // device's own may follow. Only when none does is the write refused for the cost.
    QByteArray reply;
    KdfParams kdf;
    bool cheapChallenge = false;
    for (;;) {
        if (!awaitDeviceReply(socket, MSG_NOLOGIN_CHALLENGE_REPLY, sequence, 4 + kNonceSize, mac,
                              deviceAddress, 0, deadline, &reply))
            return cheapChallenge ? SDK_ERR_GENERIC : SDK_TIMEOUT;
        const int32_t challengeResult = getI32(reinterpret_cast<const uint8_t *>(reply.constData()));
        if (challengeResult < 0)
            return challengeResult;
        if (KdfParams::decode(reply.mid(4 + kNonceSize + kNameFieldSize), &kdf) && kdf.acceptable()
            && KdfMemory::atLeastKnown(mac, kdf))
            break;
        cheapChallenge = true;
    }
    const QByteArray nonce = reply.mid(4, kNonceSize);
    const PasswordKeys keys = PasswordDerivation::keysFor(fieldText(record.Password), kdf);
    if (!keys.valid())
        return SDK_ERR_GENERIC;

    // 2. The record without its password, and the proof that we know it.
    NET_COMMON_CONFIG sent = record;
    memset(sent.Password, 0, sizeof sent.Password);
    const QByteArray recordBytes(reinterpret_cast<const char *>(&sent), sizeof sent);
    const QByteArray message = noLoginMessage(nonce, macText.constData(), recordBytes);
    QByteArray payload;
    ByteWriter(payload)
        .i32(command)
        .i32(flag)
        .bytes(userName)
        .bytes(clientProof(keys, message))
        .i32(int32_t(recordBytes.size()))
        .bytes(recordBytes);
    sequence = QRandomGenerator::global()->generate();
    const Deadline writeDeadline(timeoutMs);
    if (!sendToAll(socket, destinations, encodeFrame(MSG_NOLOGIN_WRITE, 0, sequence, payload)))
        return SDK_ERR_GENERIC;
    // A device that takes its new address at once answers from there; the signature, not the
    // source, is what vouches for the answer. A change made is vouched for by the device's
    // signature over the write and the result, which a host merely answering in the device's
    // name cannot make: such an answer is passed over, as the device's own may follow; when none
    // does, the write is unproven.
    bool unproven = false;
    int32_t result = 0;
    for (;;) {
        if (!awaitDeviceReply(socket, MSG_NOLOGIN_WRITE_REPLY, sequence, 4, mac, deviceAddress,
                              ipv4FromBytes(record.HostIP), writeDeadline, &reply))
            return unproven ? SDK_DEVICE_UNPROVEN : SDK_TIMEOUT;
        result = getI32(reinterpret_cast<const uint8_t *>(reply.constData()));
        if (result < 0 && result != SDK_SAVED_RESTART_NEEDED)
            return unproven ? SDK_DEVICE_UNPROVEN : result;   // after a forged answer, the forger's doing
        const QByteArray signature = reply.mid(4 + kNameFieldSize, kSignatureSize);
        if (proofsEqual(signature, serverSignature(keys.serverKey, noLoginReplyMessage(message, result))))
            break;
        unproven = true;
    }
    KdfMemory::remember(mac, kdf);
    return result;
}
