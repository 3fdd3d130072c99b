#pragma once
// The update-server exchanges' limits as the settings of section [Online] give them
// (environment variable QUILLMARK_<KEY> first, then Config.ini):
//   MaxFirmwareSize  bytes, 1 or more: the largest firmware file a download takes (default
//                    256 MiB); an offer naming a larger FileSize is not downloaded
//   ListTimeLimit    milliseconds, 1000 to 3600000: the longest a whole version exchange may
//                    take (default 30000), however steadily the server trickles its answer
//   DownloadTimeLimit  milliseconds, 1000 to 86400000: the same for a whole download (default
//                    1800000, 30 minutes)
// A value that is not a whole number in range is ignored with a warning naming it.
#include "online/UpdateResult.h"

ExchangeLimits exchangeLimitsFromConfig();
