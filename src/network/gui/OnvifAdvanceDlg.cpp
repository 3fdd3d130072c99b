/*
 * Edits an ONVIF device's DNS servers, NTP servers and host name, starting from the settings
 * passed in as current. Save reads the form and hands both the wanted and the current settings to
 * a background write through m_calls. Its callback turns the buttons back on, emits saved and
 * closes the dialog only on success. m_current moves to the written values only after a successful
 * write.
 */
#include "network/gui/OnvifAdvanceDlg.h"

#include "devices/DeviceKind.h"
#include "devices/session/LoginMessages.h"
#include "widgets/CMessageBox.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Splits on runs of commas and whitespace and drops empty pieces: "a, b  c," gives a, b and c.
QStringList listOf(const QString &text)
{
    return text.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
}

}   // namespace

OnvifAdvanceDlg::OnvifAdvanceDlg(std::shared_ptr<OnvifRow> device, const OnvifAdvanced &current, QWidget *parent)
    : Dialog(parent, tr("Advanced settings")), m_device(std::move(device)), m_current(current)
{
    setObjectName(QStringLiteral("onvifAdvanceDlg"));
    auto *content = new QFrame(this);
    auto *layout = new QVBoxLayout(content);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(20, 10, 20, 10);
    grid->setSpacing(8);
    const auto addField = [&](int row, const QString &caption, const char *name, const QString &text) {
        grid->addWidget(new QLabel(caption, content), row, 0);
        auto *edit = new QLineEdit(text, content);
        edit->setObjectName(QLatin1String(name));
        grid->addWidget(edit, row, 1);
        return edit;
    };
    // QStringList::value returns an empty string past the end, so a missing entry shows an empty
    // field. Only the first two DNS servers get an edit.
    m_dns1 = addField(0, tr("DNS1"), "dns1Edit", current.dns.value(0));
    m_dns2 = addField(1, tr("DNS2"), "dns2Edit", current.dns.value(1));
    // Joined with spaces; listOf reads spaces or commas back.
    m_ntp = addField(2, tr("NTP servers"), "ntpEdit", current.ntp.join(QLatin1Char(' ')));
    m_ntp->setToolTip(tr("Addresses or host names, separated by spaces"));
    m_hostname = addField(3, tr("Host name"), "hostnameEdit", current.hostname);
    layout->addLayout(grid);

    // What our own devices have and ONVIF does not: shown, greyed, with the reason.
    const OfferedSettings offered = offeredSettings(true);
    auto *lacking = new QHBoxLayout;
    const struct {
        bool offered;
        QString caption;
        const char *name;
    } groups[] = {{offered.mobilePort, tr("PhoneInfo"), "phoneGroup"},
                  {offered.ddns, tr("DDNS"), "ddnsGroup"},
                  {offered.wifi, tr("Wifi"), "wifiGroup"}};
    // A group's box is enabled only where offered says so. A disabled box carries onvifLacksText
    // as its tooltip.
    for (const auto &group : groups) {
        auto *box = new QCheckBox(group.caption, content);
        box->setObjectName(QLatin1String(group.name));
        box->setEnabled(group.offered);
        if (!group.offered)
            box->setToolTip(onvifLacksText());
        lacking->addWidget(box);
    }
    layout->addLayout(lacking);

    auto *buttons = new QHBoxLayout;
    m_save = new QPushButton(tr("Save"), content);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_cancel = new QPushButton(tr("Cancel"), content);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    addContent(content);
    connect(m_save, &QPushButton::clicked, this, &OnvifAdvanceDlg::save);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

OnvifAdvanced OnvifAdvanceDlg::form() const
{
    OnvifAdvanced wanted;
    // Blank DNS fields are skipped. If DNS1 is cleared and DNS2 filled, DNS2 becomes the first
    // entry.
    for (QLineEdit *dns : {m_dns1, m_dns2})
        if (!dns->text().trimmed().isEmpty())
            wanted.dns << dns->text().trimmed();
    wanted.ntp = listOf(m_ntp->text());
    wanted.hostname = m_hostname->text().trimmed();
    return wanted;
}

void OnvifAdvanceDlg::save()
{
    const OnvifAdvanced wanted = form();
    // The form, the current settings and the device are copied for the worker, which must not
    // touch the dialog.
    const OnvifAdvanced current = m_current;
    const std::shared_ptr<OnvifRow> device = m_device;
    struct Written {
        int result = 0;
        QString refused;
    };
    // Both buttons stay off during the write, so the dialog can be neither saved again nor
    // cancelled mid-write.
    m_save->setEnabled(false);
    m_cancel->setEnabled(false);
    m_calls.run<Written>(
        [device, wanted, current] {
            Written written;
            written.result = writeOnvifAdvanced(*device, wanted, current, &written.refused);
            return written;
        },
        [this, device, wanted](const Written &written) {
            m_save->setEnabled(true);
            m_cancel->setEnabled(true);
            // Emitted before any message box, whatever the result.
            emit saved(written.result);
            if (written.result > 0) {
                m_current = wanted;
                CMessageBox::information(this, tr("Prompt"), tr("Save Success"), tr("OK"));
                accept();
            } else if (!written.refused.isEmpty()) {
                CMessageBox::information(this, tr("Prompt"), tr("\"%1\" cannot be used here.").arg(written.refused),
                                         tr("OK"));
            } else {
                CMessageBox::critical(this, tr("Prompt"), onvifResultText(device->state().lastError), tr("OK"));
            }
        });
}
