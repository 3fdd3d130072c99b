#include "cli/CliCommand.h"
#include "network/AddressProposal.h"

static CliCommand sameToPcCommand("same-to-pc", "same-to-pc", [](const QStringList &args) {
    if (!args.isEmpty()) {
        cliErr(QStringLiteral("usage: quillmark-cli same-to-pc\n"));
        return 2;
    }
    const AddressProposal proposal = proposeAddressForPc();
    switch (proposal.status) {
    case AddressProposal::Proposed:
        cliOut(QStringLiteral("\nIP Address: %1\nSubnet Mask: %2\nGateway: %3\n")
                   .arg(proposal.address, proposal.netmask, proposal.gateway));
        return 0;
    case AddressProposal::NoInterface:
        cliErr(QStringLiteral("No running network interface with an IPv4 address was found.\n"));
        break;
    case AddressProposal::NoFreeAddress:
        cliErr(QStringLiteral("Every address in the PC's segment answered; none is free.\n"));
        break;
    case AddressProposal::ProbeFailed:
        cliErr(QStringLiteral("The reachability probe could not run.\n"));
        break;
    }
    return 1;
});
