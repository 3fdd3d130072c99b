/*
 * Shows a CommissionPlan as a table and drives it through planning, editing, writing and
 * verifying. One constructor adds inputs for the first address, mask and gateway and waits for
 * Plan. The other plans at once from a plan file and names the file's entries the search did not
 * find. Every change to the plan ends in showRows, which rebuilds all items from m_plan.rows() and
 * sets the Apply button and status line from the plan's status. m_filling keeps that rebuild from
 * counting as typing. applyPlan writes once, sets m_applied, then checks the rows against a fresh
 * search plus the plan's ONVIF devices.
 */
#include "network/gui/CommissionDialog.h"

#include "widgets/CMessageBox.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

bool readAddress(const QLineEdit *edit, Ipv4Word *address)
{
    return readIpv4Address(QString(), edit->text().trimmed(), address, nullptr);
}

// Restores the wait cursor however the scope ends.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}   // namespace

CommissionDialog::CommissionDialog(QList<FoundDevice> listed, QList<int> devices, CommissionServices services,
                                   QByteArray password, QWidget *parent)
    : Dialog(parent, tr("Address plan")), m_plan(std::move(listed)), m_devices(std::move(devices)),
      m_services(std::move(services)), m_password(std::move(password))
{
    // With inputs; Apply stays disabled until showRows sees a Ready plan.
    build(true);
    showStatus(tr("Type the first address, the mask and the gateway, then press Plan."), false);
}

CommissionDialog::CommissionDialog(QList<FoundDevice> listed, const AddressPlanFile &file,
                                   CommissionServices services, QByteArray password, QWidget *parent)
    : Dialog(parent, tr("Address plan")), m_plan(std::move(listed)), m_services(std::move(services)),
      m_password(std::move(password))
{
    // Without the input row: m_start, m_mask and m_gateway stay nullptr here, so makePlan, which
    // reads them, belongs to the other constructor only; m_devices stays empty because the file
    // names the devices.
    build(false);
    {
        // Scoped so the cursor comes back before the not-found line and the rows are shown.
        WaitCursor wait;
        m_plan.planFromFile(file, m_services.probe);
    }
    QStringList missing;
    for (const PlanEntry &entry : m_plan.notFound())
        missing << tr("line %1: %2").arg(entry.line).arg(entry.mac);
    if (!missing.isEmpty()) {
        m_notFound->setText(tr("Not found by the search: %1").arg(missing.join(QLatin1String(", "))));
        m_notFound->show();
    }
    // Also sets the status line from the plan's status.
    showRows();
}

void CommissionDialog::build(bool fromStart)
{
    setObjectName(QStringLiteral("CommissionDialog"));
    setWindowTitle(tr("Address plan"));
    resize(860, 480);
    // Below the kit's title bar, as in the other dialogs.
    auto *content = new QFrame(this);
    auto *layout = new QVBoxLayout(content);
    if (fromStart) {
        auto *inputs = new QHBoxLayout;
        auto addEdit = [&](const QString &label, const char *name, const QString &text) {
            inputs->addWidget(new QLabel(label, this));
            auto *edit = new QLineEdit(text, this);
            edit->setObjectName(QLatin1String(name));
            inputs->addWidget(edit);
            return edit;
        };
        m_start = addEdit(tr("First address"), "startEdit", QString());
        // The mask has a default; the gateway starts empty so makePlan can derive it.
        m_mask = addEdit(tr("Mask"), "maskEdit", QStringLiteral("255.255.255.0"));
        m_gateway = addEdit(tr("Gateway"), "gatewayEdit", QString());
        m_planButton = new QPushButton(tr("Plan"), this);
        m_planButton->setObjectName(QStringLiteral("planButton"));
        inputs->addWidget(m_planButton);
        layout->addLayout(inputs);
        connect(m_planButton, &QPushButton::clicked, this, &CommissionDialog::makePlan);
    }
    // One column per Column value before ColumnCount, eight in all.
    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setObjectName(QStringLiteral("planTable"));
    m_table->setHorizontalHeaderLabels({tr("MAC"), tr("Present address"), tr("Planned address"), tr("Mask"),
                                        tr("Gateway"), tr("Check"), tr("Outcome"), tr("Verify")});
    m_table->horizontalHeaderItem(CheckColumn)
        ->setToolTip(tr("Whether the planned address is free: not held by a listed device or the gateway, "
                        "not planned twice, and silent to a probe on the network."));
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(m_table);
    // itemChanged also fires for items set by showRows, which is why plannedEdited checks
    // m_filling.
    connect(m_table, &QTableWidget::itemChanged, this, &CommissionDialog::plannedEdited);

    m_notFound = new QLabel(this);
    m_notFound->setObjectName(QStringLiteral("notFoundLine"));
    m_notFound->setWordWrap(true);
    m_notFound->hide();
    layout->addWidget(m_notFound);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("messageLine"));
    m_message->setWordWrap(true);
    layout->addWidget(m_message);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_applyButton = new QPushButton(tr("Apply"), this);
    m_applyButton->setObjectName(QStringLiteral("applyButton"));
    // Enabled only by showRows, for a Ready plan not yet written.
    m_applyButton->setEnabled(false);
    auto *close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    buttons->addWidget(m_applyButton);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    addContent(content);
    connect(m_applyButton, &QPushButton::clicked, this, &CommissionDialog::applyPlan);
    // Close accepts whether or not anything was written; the caller reads applied() instead.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void CommissionDialog::makePlan()
{
    Ipv4Word start = 0, mask = 0, gateway = 0;
    if (!readAddress(m_start, &start) || !readAddress(m_mask, &mask)) {
        showStatus(tr("The first address and the mask must be IPv4 addresses (four numbers 0-255)."), true);
        return;
    }
    if (m_gateway->text().trimmed().isEmpty())
        m_gateway->setText(ipv4Text((start & mask) | 1));
    if (!readAddress(m_gateway, &gateway)) {
        showStatus(tr("The gateway must be an IPv4 address (four numbers 0-255)."), true);
        return;
    }
    CommissionPlan::Status status;
    {
        WaitCursor wait;
        status = m_plan.planFromStart(m_devices, start, mask, gateway, m_services.probe);
    }
    // showRows already shows the plain status text; the lines below replace it with a fuller one
    // when the plan is not Ready.
    showRows();
    if (status == CommissionPlan::Status::Shortage)
        showStatus(CommissionPlan::statusText(status) + QLatin1Char(' ') + shortageReason(), true);
    else if (status != CommissionPlan::Status::Ready)
        showStatus(CommissionPlan::statusText(status), true);
}

QString CommissionDialog::shortageReason() const
{
    const QList<Ipv4Word> answering = m_plan.answering();
    // With no address answering the probe, every address skipped was a listed device's or the
    // gateway's.
    if (answering.isEmpty())
        return tr("The listed devices and the gateway hold the other addresses.");
    return tr("%1 addresses answered the probe and were passed over (%2 to %3): other hosts use them, or "
              "something on the network answers for every address.")
        .arg(answering.size())
        .arg(ipv4Text(answering.first()), ipv4Text(answering.last()));
}

void CommissionDialog::showRows()
{
    // Set for the whole rebuild so plannedEdited ignores the itemChanged signals that setItem
    // raises.
    m_filling = true;
    const QList<CommissionRow> &rows = m_plan.rows();
    // Every cell gets a new item below, so the table always mirrors m_plan.rows() in full.
    m_table->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const CommissionRow &row = rows[i];
        // row.device is an index into listed(), not a table row.
        const FoundDevice &device = m_plan.listed()[row.device];
        const QString texts[ColumnCount] = {
            device.mac, ipv4Text(device.address), ipv4Text(row.planned), ipv4Text(row.mask), ipv4Text(row.gateway),
            CommissionPlan::checkText(row), CommissionPlan::outcomeText(row), CommissionPlan::verifyText(row)};
        for (int column = 0; column < ColumnCount; ++column) {
            auto *item = new QTableWidgetItem(texts[column]);
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            // Only the planned address of a row whose outcome is still Pending can be typed into;
            // every other cell is read-only.
            if (column == PlannedColumn && row.outcome == CommissionRow::Outcome::Pending)
                flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            m_table->setItem(i, column, item);
        }
    }
    m_filling = false;
    const CommissionPlan::Status status = m_plan.status();
    // Apply needs a Ready plan and no earlier write.
    m_applyButton->setEnabled(status == CommissionPlan::Status::Ready && !m_applied);
    // After the write, the status line keeps the count that applyPlan shows.
    if (!m_applied)
        showStatus(CommissionPlan::statusText(status), status != CommissionPlan::Status::Ready);
}

void CommissionDialog::plannedEdited(QTableWidgetItem *item)
{
    // Ignores the rebuild and any column but the planned address.
    if (m_filling || item->column() != PlannedColumn)
        return;
    QString problem;
    if (!m_plan.setPlannedAddress(item->row(), item->text(), &problem)) {
        // A refused address is undone by rebuilding from the plan, which still holds the old one.
        showRows();   // back to the address planned before
        showStatus(problem, true);
        return;
    }
    {
        WaitCursor wait;
        // Probes again after an accepted change, so the Check column covers the new address.
        m_plan.probeRows(m_services.probe);
    }
    showRows();
}

void CommissionDialog::applyPlan()
{
    // This public method does nothing while the plan is not Ready or once it has been written.
    if (m_plan.status() != CommissionPlan::Status::Ready || m_applied)
        return;
    // Only the answer 0, the "Write" button, goes on; any other answer writes nothing.
    if (CMessageBox::question(this, tr("Prompt"),
                              tr("Write the planned addresses to %1 devices?").arg(m_plan.rows().size()),
                              tr("Write"), tr("Cancel"))
        != 0)
        return;
    {
        WaitCursor wait;
        m_plan.apply(m_password, m_services.write);
        // Set as soon as the write has run, whatever the rows' outcomes, so Apply cannot write
        // twice.
        m_applied = true;
        // Without a search function, only the plan's ONVIF devices are checked.
        m_plan.verify((m_services.search ? m_services.search() : QList<FoundDevice>()) + m_plan.onvifDevicesNow());
    }
    showRows();
    int answering = 0;
    for (const CommissionRow &row : m_plan.rows())
        answering += row.verify == CommissionRow::Verify::Answers;
    // Shown as a problem unless every row answers, e.g. "3 of 4" is red.
    showStatus(tr("%1 of %2 devices answer at their planned address.").arg(answering).arg(m_plan.rows().size()),
               answering != m_plan.rows().size());
}

void CommissionDialog::showStatus(const QString &text, bool problem)
{
    m_message->setText(text);
    // An empty style sheet returns the line to the normal colour.
    m_message->setStyleSheet(problem ? QStringLiteral("color: rgb(180, 0, 0);") : QString());
}
