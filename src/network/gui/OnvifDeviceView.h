#pragma once
// The network panel's part for a logged-in ONVIF device: "Set time from this PC", the RTSP
// address of each media profile (selectable, with a Copy button) and a snapshot of what the
// camera sees, so the installer can tell which camera looks where. Every device call runs off the
// user-interface thread (WorkerCalls); a device shown later replaces what an earlier one would
// still have shown.
#include "devices/OnvifRow.h"
#include "widgets/WorkerCalls.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class OnvifDeviceView : public QWidget {
    Q_OBJECT
public:
    explicit OnvifDeviceView(QWidget *parent = nullptr);

    // Shows device and reads its media in the background; nullptr hides the view.
    void showDevice(std::shared_ptr<OnvifRow> device);
    // The RTSP addresses shown, one a line.
    QString streamsText() const;

signals:
    // The media read of the device shown has ended (its addresses and snapshot are shown).
    void mediaShown();
    // "Set time from this PC" has ended with this result code.
    void timeSet(int result);

private:
    struct Media;
    void showMedia(quint64 request, const Media &media);
    void setTimeFromPc();
    void copyStreams();

    std::shared_ptr<OnvifRow> m_device;
    quint64 m_request = 0;   // counts showDevice calls: a late answer for an earlier one is dropped
    QPushButton *m_setTime;
    QPlainTextEdit *m_streams;
    QPushButton *m_copy;
    QLabel *m_snapshot;
    QLabel *m_status;
    WorkerCalls m_calls{this};   // last: waits for the calls before the widgets go
};
