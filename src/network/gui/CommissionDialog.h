#pragma once
// The address plan of many devices before anything is written: one row per device (MAC, present
// address, planned address, mask, gateway, the check of the planned address), the planned
// address editable and checked as typed. Apply writes after a confirmation; each row then shows
// its outcome, and after a new search whether the device answers at its planned address.
// The work is CommissionPlan's; the probe, the write and the search come from the caller.
#include "network/CommissionPlan.h"
#include "widgets/Dialog.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

struct CommissionServices {
    AddressProbe probe;
    CommissionPlan::NetWrite write;
    std::function<QList<FoundDevice>()> search;   // a new search, for the verify column
};

class CommissionDialog : public Dialog {
    Q_OBJECT
public:
    enum Column { MacColumn,
                  PresentColumn,
                  PlannedColumn,
                  MaskColumn,
                  GatewayColumn,
                  CheckColumn,
                  OutcomeColumn,
                  VerifyColumn,
                  ColumnCount };

    // Plans the devices (indexes into listed) from the start address typed in the dialog.
    CommissionDialog(QList<FoundDevice> listed, QList<int> devices, CommissionServices services,
                     QByteArray password, QWidget *parent = nullptr);
    // Shows the plan file's rows for the listed devices; devices of the file not listed are named.
    CommissionDialog(QList<FoundDevice> listed, const AddressPlanFile &file, CommissionServices services,
                     QByteArray password, QWidget *parent = nullptr);

    const CommissionPlan &plan() const { return m_plan; }
    QTableWidget *table() const { return m_table; }
    QLineEdit *startEdit() const { return m_start; }
    QLineEdit *maskEdit() const { return m_mask; }
    QLineEdit *gatewayEdit() const { return m_gateway; }
    QPushButton *planButton() const { return m_planButton; }
    QPushButton *applyButton() const { return m_applyButton; }
    QLabel *messageLine() const { return m_message; }
    // True once the plan was written (the device panel searches again).
    bool applied() const { return m_applied; }

    void makePlan();
    void applyPlan();

private:
    // Why a plan from a start address found too few free addresses.
    QString shortageReason() const;
    void build(bool fromStart);
    void showRows();
    void showStatus(const QString &text, bool problem);
    void plannedEdited(QTableWidgetItem *item);

    CommissionPlan m_plan;
    QList<int> m_devices;
    CommissionServices m_services;
    QByteArray m_password;
    QTableWidget *m_table = nullptr;
    QLineEdit *m_start = nullptr;
    QLineEdit *m_mask = nullptr;
    QLineEdit *m_gateway = nullptr;
    QPushButton *m_planButton = nullptr;
    QPushButton *m_applyButton = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_notFound = nullptr;
    bool m_filling = false;
    bool m_applied = false;
};
