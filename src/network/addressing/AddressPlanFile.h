#pragma once
// An address plan read from a CSV file: one line per device, found by its MAC, with the
// address, mask and gateway it is to take and optionally its HTTP and TCP ports.
//
// The first record is the header; its names say which column is which, in any order and any
// case: "MAC" (or "Mac Address"), "IP" (or "IP Address", "Address"), "Mask" (or "Subnet Mask"),
// "Gateway", and optionally "HTTP Port" and "TCP Port" (or "Port"). Other columns are ignored.
// The whole file is checked before anything is used: every bad line is listed with its line
// number, and a file with any problem is not used at all.
#include "base/Ipv4Address.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct PlanEntry {
    int line = 0;   // line in the file, counted from 1
    QString mac;    // lower case, colons: "00:12:34:56:0a:ff"
    Ipv4Word address = 0;
    Ipv4Word mask = 0;
    Ipv4Word gateway = 0;
    int httpPort = -1;   // -1: keep the device's
    int tcpPort = -1;
};

struct PlanProblem {
    int line = 0;   // 0: the file as a whole
    QString text;   // translated, context AddressPlanFile
};

struct AddressPlanFile {
    QList<PlanEntry> entries;
    QList<PlanProblem> problems;   // at most kMaxPlanProblems; the file is unusable when any
    bool usable() const { return problems.isEmpty() && !entries.isEmpty(); }
};

// No plan holds more devices than a search can list.
constexpr int kMaxPlanEntries = 4096;
constexpr int kMaxPlanProblems = 200;

AddressPlanFile readAddressPlan(const QByteArray &bytes);
// Reads the file at path (at most 4 MiB).
AddressPlanFile readAddressPlanFile(const QString &path);

// "Line 7: ..." (or the text alone for the file as a whole), translated.
QString planProblemLine(const PlanProblem &problem);
