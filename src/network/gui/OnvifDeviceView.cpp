/*
 * Shows a logged-in ONVIF device's RTSP stream addresses, a snapshot and a status line, plus a
 * button that sets the device clock. showDevice increments m_request and starts a background read.
 * showMedia drops any result whose request number is no longer current, so a slow read for an
 * earlier device never overwrites the one shown. The view hides itself when given no device.
 */
#include "network/gui/OnvifDeviceView.h"

#include "devices/DeviceKind.h"
#include "devices/OnvifMediaView.h"
#include "devices/session/LoginMessages.h"
#include "widgets/CMessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The snapshot is scaled to this width. The label's minimum height is 280 * 9 / 16, which is 157
// after integer division.
constexpr int kSnapshotWidth = 280;

}   // namespace

// Carries the worker's result to showMedia. The JPEG is decoded in the worker so the
// user-interface thread only converts it to a pixmap.
struct OnvifDeviceView::Media {
    OnvifMediaView read;
    QImage picture;   // decoded in the worker
};

OnvifDeviceView::OnvifDeviceView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("onvifDeviceView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    m_setTime = new QPushButton(tr("Set time from this PC"), this);
    m_setTime->setObjectName(QStringLiteral("setTimeButton"));
    m_setTime->setToolTip(tr("Sets the device clock to this PC's time (UTC)."));
    layout->addWidget(m_setTime);

    auto *streamsRow = new QHBoxLayout;
    streamsRow->addWidget(new QLabel(tr("RTSP addresses:"), this));
    streamsRow->addStretch();
    m_copy = new QPushButton(tr("Copy"), this);
    m_copy->setObjectName(QStringLiteral("copyStreamsButton"));
    streamsRow->addWidget(m_copy);
    layout->addLayout(streamsRow);
    m_streams = new QPlainTextEdit(this);
    m_streams->setObjectName(QStringLiteral("streamsText"));
    m_streams->setReadOnly(true);
    m_streams->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_streams->setMaximumHeight(56);
    layout->addWidget(m_streams);

    m_snapshot = new QLabel(this);
    m_snapshot->setObjectName(QStringLiteral("snapshotLabel"));
    m_snapshot->setAlignment(Qt::AlignCenter);
    m_snapshot->setMinimumHeight(kSnapshotWidth * 9 / 16);
    layout->addWidget(m_snapshot);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("onvifStatusLine"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    connect(m_setTime, &QPushButton::clicked, this, &OnvifDeviceView::setTimeFromPc);
    connect(m_copy, &QPushButton::clicked, this, &OnvifDeviceView::copyStreams);
    // Stays hidden until showDevice receives a device.
    hide();
}

void OnvifDeviceView::showDevice(std::shared_ptr<OnvifRow> device)
{
    // Incremented on every call, including with nullptr, so any read still pending becomes stale.
    const quint64 request = ++m_request;
    m_device = std::move(device);
    m_streams->clear();
    m_snapshot->clear();
    m_status->clear();
    if (!m_device) {
        hide();
        return;
    }
    show();
    m_status->setText(tr("Reading the camera's streams and picture..."));
    const std::shared_ptr<OnvifRow> shown = m_device;
    m_calls.run<Media>(
        [shown] {
            Media media;
            media.read = readOnvifMedia(*shown);
            // An empty snapshot leaves a null picture, and the cleared label stays empty.
            if (!media.read.snapshot.isEmpty())
                media.picture = QImage::fromData(media.read.snapshot, "JPG")
                                    .scaledToWidth(kSnapshotWidth, Qt::SmoothTransformation);
            return media;
        },
        [this, request](const Media &media) { showMedia(request, media); });
}

void OnvifDeviceView::showMedia(quint64 request, const Media &media)
{
    // A stale result is discarded without touching the view or emitting mediaShown.
    if (request != m_request)
        return;
    QStringList lines;
    for (const OnvifStream &stream : media.read.streams)
        lines << stream.uri;
    m_streams->setPlainText(lines.join(QLatin1Char('\n')));
    if (!media.picture.isNull())
        m_snapshot->setPixmap(QPixmap::fromImage(media.picture));
    // A successful stream read with no streams gets its own message. Otherwise a positive error
    // code leaves the status empty, and any other code shows its text.
    if (media.read.streamsResult > 0 && media.read.streams.empty())
        m_status->setText(tr("The device offers no media profile."));
    else
        m_status->setText(media.read.error.code > 0 ? QString() : onvifResultText(media.read.error));
    emit mediaShown();
}

QString OnvifDeviceView::streamsText() const
{
    return m_streams->toPlainText();
}

void OnvifDeviceView::copyStreams()
{
    // An empty list leaves the clipboard as it was.
    if (!m_streams->toPlainText().isEmpty())
        QApplication::clipboard()->setText(m_streams->toPlainText());
}

void OnvifDeviceView::setTimeFromPc()
{
    // Does nothing while no device is shown.
    if (!m_device)
        return;
    const std::shared_ptr<OnvifRow> device = m_device;
    m_setTime->setEnabled(false);
    // The button stays off until the call returns. timeSet is emitted after the message box
    // closes.
    m_calls.run<int>([device] { return setOnvifTime(*device); },
                     [this, device](int result) {
                         m_setTime->setEnabled(true);
                         if (result > 0)
                             CMessageBox::information(this, tr("Prompt"),
                                                      tr("The device clock now shows this PC's time."), tr("OK"));
                         else
                             CMessageBox::critical(this, tr("Prompt"), onvifResultText(device->state().lastError),
                                                   tr("OK"));
                         emit timeSet(result);
                     });
}
