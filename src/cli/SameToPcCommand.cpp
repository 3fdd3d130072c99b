/*
 * Registers "same-to-pc". It takes no arguments, asks proposeAddressForPc for an address, mask and
 * gateway in this PC's segment, and reports them as a "proposal" object, or as three labelled
 * lines in plain output.
 */
#include "cli/CliCommand.h"
#include "cli/CommandLine.h"
#include "network/addressing/AddressProposal.h"

#include <QJsonObject>

static CliCommand sameToPcCommand("same-to-pc", "same-to-pc", [](const QStringList &args) {
    CommandLine line("same-to-pc", QStringLiteral("Proposes an address, mask and gateway in this PC's segment: the "
                                                  "first address above the PC's own that no host answers on."));
    int exitCode = 0;
    if (!line.parse(args, &exitCode))
        return exitCode;
    const AddressProposal proposal = proposeAddressForPc();
    // Any status other than Proposed prints that status's text to standard error and exits 1, with
    // no field reported.
    if (proposal.status != AddressProposal::Proposed) {
        cliErr(QString::fromUtf8(proposalFailureSource(proposal.status)) + QLatin1Char('\n'));
        return 1;
    }
    reportField(QStringLiteral("proposal"),
                QJsonObject{{QStringLiteral("address"), proposal.address},
                            {QStringLiteral("netmask"), proposal.netmask},
                            {QStringLiteral("gateway"), proposal.gateway}},
                QStringLiteral("\nIP Address: %1\nSubnet Mask: %2\nGateway: %3\n")
                    .arg(proposal.address, proposal.netmask, proposal.gateway));
    return 0;
});
