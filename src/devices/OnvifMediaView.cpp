/*
 * Reads a logged-in ONVIF device's media streams and, when any exist, a snapshot of the first one,
 * into one view. The session is taken from the row once, streams are stored back on the row, and
 * each failure stops the reading and records the session's last error.
 */
#include "devices/OnvifMediaView.h"

OnvifMediaView readOnvifMedia(OnvifRow &device)
{
    OnvifMediaView view;
    const std::shared_ptr<OnvifSession> session = device.session();
    if (!session) {
        view.streamsResult = view.snapshotResult = ONVIF_NOT_LOGGED_IN;
        view.error = OnvifError{ONVIF_NOT_LOGGED_IN, QString()};
        return view;
    }
    view.streamsResult = session->getStreams(&view.streams);
    if (view.streamsResult > 0)
        device.setStreams(view.streams);
    // With no streams, or a failed read, snapshotResult repeats streamsResult; an empty stream
    // list is a success with no snapshot and no error.
    if (view.streamsResult <= 0 || view.streams.empty()) {
        view.snapshotResult = view.streamsResult;
        if (view.streamsResult <= 0)
            view.error = session->lastError();
        return view;
    }
    QString uri;
    view.snapshotResult = session->getSnapshotUri(view.streams.front().profileToken, &uri);
    if (view.snapshotResult > 0)
        view.snapshotResult = session->fetchSnapshot(uri, &view.snapshot);
    // A failed URI lookup or fetch leaves no partial snapshot behind.
    if (view.snapshotResult <= 0) {
        view.snapshot.clear();
        view.error = session->lastError();
    }
    return view;
}
