#include "cli/CliCommand.h"
#include "network/addressing/PingHost.h"

static CliCommand pingCommand("ping", "ping HOST [--timeout MS]", [](const QStringList &args) {
    QString host;
    int timeoutMs = 1000;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--timeout") && i + 1 < args.size()) {
            bool ok = false;
            timeoutMs = args[++i].toInt(&ok);
            if (!ok || timeoutMs <= 0) {
                cliErr(QStringLiteral("ping: --timeout needs a positive number of milliseconds\n"));
                return 2;
            }
        } else if (host.isEmpty() && !args[i].startsWith(QLatin1Char('-'))) {
            host = args[i];
        } else {
            cliErr(QStringLiteral("usage: quillmark-cli ping HOST [--timeout MS]\n"));
            return 2;
        }
    }
    if (host.isEmpty()) {
        cliErr(QStringLiteral("usage: quillmark-cli ping HOST [--timeout MS]\n"));
        return 2;
    }
    return pingHost(host, timeoutMs) ? 0 : 1;
});
