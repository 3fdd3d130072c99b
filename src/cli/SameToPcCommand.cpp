#include "cli/CliCommand.h"
#include "network/addressing/AddressProposal.h"

static CliCommand sameToPcCommand("same-to-pc", "same-to-pc", [](const QStringList &args) {
    if (!args.isEmpty()) {
        cliErr(QStringLiteral("usage: quillmark-cli same-to-pc\n"));
        return 2;
    }
    const AddressProposal proposal = proposeAddressForPc();
    if (proposal.status != AddressProposal::Proposed) {
        cliErr(QString::fromUtf8(proposalFailureSource(proposal.status)) + QLatin1Char('\n'));
        return 1;
    }
    cliOut(QStringLiteral("\nIP Address: %1\nSubnet Mask: %2\nGateway: %3\n")
               .arg(proposal.address, proposal.netmask, proposal.gateway));
    return 0;
});
