#include "network/gui/ModifyIP.h"

#include "widgets/CMyIpAddrEdit.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

QString formText(const char *source)
{
    // Strings marked with QT_TRANSLATE_NOOP are only collected for translation where they are
    // written; this call translates them at run time in the "ModifyIP" context.
    return QCoreApplication::translate("ModifyIP", source);
}

Ipv4Word wordOf(const int parts[4])
{
    // The four numbers go through bytes into one Ipv4Word.
    uint8_t bytes[4];
    dottedQuadToBytes(parts, bytes);
    return ipv4FromBytes(bytes);
}

}   // namespace

ModifyIP::ModifyIP(QWidget *parent)
    : Dialog(parent, QCoreApplication::translate("ModifyIP", "ModifyIP"))
{
    auto *form = new QFrame(this);
    form->setObjectName(QStringLiteral("ModifyIP"));
    form->setWindowTitle(QCoreApplication::translate("ModifyIP", "Form"));

    auto *layoutWidget = new QWidget(form);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    // Fixed geometry: the rows sit at absolute positions inside the form, not in a layout of it.
    layoutWidget->setGeometry(20, 50, 241, 151);
    auto *gridLayout = new QGridLayout(layoutWidget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);
    // Each row puts its caption in column 0 and a CMyIpAddrEdit with its first value in column 1.
    auto addRow = [&](int row, const char *labelName, const char *caption, const char *editName,
                      const char *value) {
        auto *label = new QLabel(formText(caption), layoutWidget);
        label->setObjectName(QLatin1String(labelName));
        gridLayout->addWidget(label, row, 0);
        auto *edit = new CMyIpAddrEdit(layoutWidget);
        edit->setObjectName(QLatin1String(editName));
        edit->setText(QLatin1String(value));
        gridLayout->addWidget(edit, row, 1);
        return edit;
    };
    lineEditIP = addRow(0, "label", QT_TRANSLATE_NOOP("ModifyIP", "BeginIP:"), "lineEditIP",
                        "192.168.1.10");
    MaskEditline = addRow(1, "label_4", QT_TRANSLATE_NOOP("ModifyIP", "Mask:"), "MaskEditline",
                          "255.255.255.0");
    GatewayEditline = addRow(2, "label_3", QT_TRANSLATE_NOOP("ModifyIP", "Gateway:"),
                             "GatewayEditline", "192.168.1.1");

    auto *layoutWidget1 = new QWidget(form);
    layoutWidget1->setObjectName(QStringLiteral("layoutWidget1"));
    layoutWidget1->setGeometry(10, 220, 284, 25);
    auto *horizontalLayout = new QHBoxLayout(layoutWidget1);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    ModifyIPButton = new QPushButton(formText("ModifyIP"), layoutWidget1);
    ModifyIPButton->setObjectName(QStringLiteral("ModifyIPButton"));
    ModifyIPButton->setFixedSize(75, 23);
    m_cancelButton = new QPushButton(formText(QT_TRANSLATE_NOOP("ModifyIP", "Cancel")), layoutWidget1);
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    m_cancelButton->setFixedSize(75, 23);
    horizontalLayout->addWidget(ModifyIPButton);
    horizontalLayout->addWidget(m_cancelButton);

    // Placed below the kit's title bar, as in the other dialogs.
    addContent(form);
    resize(291, 296);
    setMinimumSize(291, 296);
    setMaximumSize(600, 700);

    connect(ModifyIPButton, &QPushButton::clicked, this, &ModifyIP::ModifyIPButtonOK);
    connect(m_cancelButton, &QPushButton::clicked, this, &ModifyIP::CancelButton);
}

// The same four integers serve all three fields, as the network panel reads its form.
void ModifyIP::ModifyIPButtonOK()
{
    int parts[4] = {0, 0, 0, 0};
    scanDottedQuad(lineEditIP->text(), parts);
    // Each word is taken right after its own field is scanned, before the next field overwrites
    // parts.
    m_begin = wordOf(parts);
    scanDottedQuad(MaskEditline->text(), parts);
    m_mask = wordOf(parts);
    scanDottedQuad(GatewayEditline->text(), parts);
    m_gateway = wordOf(parts);
    // Accepts only after all three words are stored, so they are ready when exec returns.
    accept();
}

void ModifyIP::CancelButton()
{
    reject();
}
