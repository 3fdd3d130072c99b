#pragma once
// The advanced settings of an ONVIF device as the Advance dialog shows them: the manual DNS
// servers, NTP servers and the host name. The mobile-phone port, DDNS and WiFi have no ONVIF
// counterpart (offeredSettings(true)). Both calls block for up to the session's time-outs: call
// them from a worker thread. Results are our result codes; the row's state().lastError tells why.
#include "devices/OnvifRow.h"

#include <QString>
#include <QStringList>

struct OnvifAdvanced {
    QStringList dns;   // at most two IPv4 addresses
    QStringList ntp;   // addresses or host names
    QString hostname;
};

int readOnvifAdvanced(OnvifRow &device, OnvifAdvanced *out);

// Writes what differs from current, in the order DNS, NTP, host name. Every value is checked
// first: a refused one gives ONVIF_INVALID_VALUE (with the value in *problem) and nothing is sent.
int writeOnvifAdvanced(OnvifRow &device, const OnvifAdvanced &wanted, const OnvifAdvanced &current,
                       QString *problem);
