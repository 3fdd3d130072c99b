#pragma once
// quillmark-cli config for an ONVIF device (onvif://...): get dns|ntp|hostname|network|time|info|
// streams, set dns DNS1 [DNS2], set ntp SERVER..., set hostname NAME, set time now. Values are
// checked before the log-in; a set writes only what differs from the device's (--dry-run: none).
#include "cli/CommandLine.h"
#include "devices/onvif/OnvifUrl.h"

#include <QStringList>

int runOnvifConfig(const CommandLine &line, const OnvifAddress &address, const QString &user, const QString &verb,
                   const QString &name, const QStringList &values, bool dryRun);
