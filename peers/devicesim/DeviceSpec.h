#pragma once
// What one simulated device is: identity, network, users, records, timings and injected faults.
// A DeviceSpec is the device as configured (its factory state); SimDevice runs it.
#include <QByteArray>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct SimUser {
    std::string name;
    std::string password;
    bool blacklisted = false;
    bool locked = false;   // locked from the start (as after 5 wrong passwords)
};

// Faults a device can be told to show (see docs/simulator.md, "Faults").
struct SimFaults {
    bool noAnswer = false;         // accepts connections but answers nothing; ignores search
    bool notListening = false;     // answers search, but nothing listens on its TCP port
    int slowMs = 0;                // every answer is sent this much later
    bool wrongReply = false;       // session answers carry another id and sequence
    bool garbled = false;          // session answers are bytes without a valid header
    bool busy = false;             // every log-in answers 7 (busy)
    bool dropMidUpgrade = false;   // closes the session halfway through an upgrade file
    int upgradeError = 0;          // UPGRADE_END answers this code whatever the file holds
    bool burnFail = false;         // burning fails halfway: result -2, status 514
    bool statusRefused = false;    // nothing listens on the status port while burning
    bool statusDropped = false;    // status clients are closed after their first message
    bool garbledStatus = false;    // status messages come amid garbage and cut in two
    std::set<int> failCommands;    // reads and writes of these commands answer -2
    std::set<int> failReads;       // reads of these commands answer -2
    std::set<int> failWrites;      // writes of these commands answer -2
    int scanError = 0;             // nonzero: the WiFi scan (67) answers this code
    bool dropOnvif = false;        // ONVIF requests are read and the connection closed unanswered
    bool wrongDigest = false;      // the device checks ONVIF digests wrongly: every one fails
    bool neverBack = false;        // a restart never ends: the device stays silent
};

// The ONVIF face (docs/simulator.md, "ONVIF"): the device and media services on the device's HTTP
// port, an https twin, discovery answers.
struct OnvifSpec {
    bool enabled = false;
    bool only = false;         // speaks ONVIF only: no search answers, no protocol port
    uint16_t httpsPort = 0;    // 0: no https
    bool httpDigest = false;   // asks for HTTP Digest instead of taking UsernameTokens
    int uploadDelayMs = 0;     // the UploadDelay StartFirmwareUpgrade names
    // Takes a UsernameToken nonce again. WS-Security asks a device to refuse a nonce it has seen
    // within the freshness window (a replay); some clients reuse one nonce for every message of
    // a second, and this lets them in.
    bool allowNonceReuse = false;
};

struct DeviceSpec {
    // Network (host-order IPv4 addresses).
    uint32_t address = 0;
    uint32_t mask = 0xffffff00;
    uint32_t gateway = 0;
    uint16_t tcpPort = 34567;   // 0: any free port, chosen when the device starts
    int32_t httpPort = 80;
    uint16_t statusPort = 34560;
    std::string hostName;
    std::string mac;   // "00:12:34:56:00:0a"

    // Identity.
    std::string serialNo;        // may be empty; up to 32 characters (no terminator then)
    std::string version;         // may be empty
    int32_t buildTime[8] = {};   // year, month, day, -, hour, minute, second, -
    std::string model;
    std::string hardware;
    std::string vendor;
    int32_t deviceType = 1;
    int compatibleVersion = 1;   // highest CompatibleVersion an upgrade may ask for

    // Abilities (command 9).
    bool hasDdns = true;
    bool hasDns = true;
    bool hasMobilePort = true;
    bool hasWifi = false;

    uint32_t logoStart = 0;   // logo partition in flash; 0 = by hardware name
    uint32_t logoEnd = 0;

    std::vector<SimUser> users;
    // Stored records by command: 15, 37, 38, 43, 60, 66, 67. (9, 20 and 61 are made from the
    // fields above.)
    std::map<int, QByteArray> records;

    bool restartToApply = false;   // writes answer -11401 and take effect at the next restart
    std::set<int> restartWrites;   // writes of these commands answer -11401
    int rebootMs = 3000;           // silent time of a restart
    int burnMs = 2000;             // time to burn an accepted upgrade
    int statusLingerMs = 2000;     // status channel stays open this long after burning
    int64_t maxUpgradeBytes = 32 * 1024 * 1024;
    // A connection not logged in that sends no whole frame for idleTimeoutMs is closed; so is
    // any connection that stays inside one frame for frameTimeoutMs.
    int idleTimeoutMs = 30000;
    int frameTimeoutMs = 10000;
    // The speed of the device's network port for what it receives, in Mbit/s (0: as fast as
    // loopback goes); real devices have 100 Mbit/s ports, so an upgrade's transfer takes time.
    int linkMbps = 0;
    // Argon2id cost of the users' password keys (opsLimit, memory in KiB).
    int kdfOps = 2;
    int kdfMemoryKiB = 19456;
    // Each user's salt is the fleet's for that user name, not a random one of this device's: a
    // fleet whose users share passwords then derives each user's keys once (for tests of large
    // fleets; a client caches keys by salt, so it derives them once too).
    bool sharedSalts = false;
    // The device's TLS private key (PEM); empty: a fresh key pair at start.
    std::string privateKeyPem;

    OnvifSpec onvif;
    int clockOffsetSeconds = 0;   // the device's clock runs this far from the host's
    int rtspPort = 554;
    std::vector<std::string> ntpServers;   // empty: the gateway

    SimFaults faults;
};

// The device a generated fleet has at position index (0-based) and the given address: varied
// identities (some serial numbers and versions empty), users admin (adminPassword), guest
// (password "guest") and default (blacklisted), and plausible records.
DeviceSpec generatedDevice(int index, uint32_t address, const std::string &adminPassword);

// Fills the device's records with plausible contents for its address and abilities.
void fillDefaultRecords(DeviceSpec *spec);

std::string ipv4Text(uint32_t address);
// Strict forms only: four decimal numbers 0-255 joined by dots, without spaces or leading zeros.
bool parseIpv4(const std::string &text, uint32_t *address);
// A decimal number 0..high: digits only (no sign, space, base prefix or leading zero).
bool parseDecimal(const std::string &text, uint32_t high, uint32_t *value);
// "address" or "address:port" (port 0-65535); *port keeps its value when none is given.
bool parseEndpoint(const std::string &text, uint32_t *address, uint16_t *port);
// Writes address (host order) as four octets, most significant first.
void putOctets(uint8_t out[4], uint32_t address);
