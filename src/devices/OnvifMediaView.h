#pragma once
// What the network panel shows of a logged-in ONVIF device's media service: the RTSP address of
// each profile (GetProfiles, GetStreamUri) and a snapshot of the first profile (GetSnapshotUri,
// fetched with the session's credentials: at most kMaxSnapshotBytes of JPEG within the snapshot
// time-out). Blocks for up to the session's time-outs: call it from a worker thread.
#include "devices/OnvifRow.h"
#include "devices/onvif/OnvifTypes.h"

#include <QByteArray>
#include <QString>

#include <vector>

struct OnvifMediaView {
    int streamsResult = 0;   // our result code: > 0 read
    std::vector<OnvifStream> streams;
    int snapshotResult = 0;
    QByteArray snapshot;   // a JPEG, empty when none
    OnvifError error;      // what went wrong (onvifResultText says it); code > 0 when all was read
};

OnvifMediaView readOnvifMedia(OnvifRow &device);
