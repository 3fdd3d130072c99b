#pragma once
// Files with identical contents share one data area in a cramfs image.
#include "upgrade/cramfs/CramfsTree.h"

// Sets `same` of every file with data to the first earlier file (in tree order) with the same
// size and bytes. Only files that share their size with another are read, checksummed, and
// compared byte for byte when the checksums agree. False when a file cannot be read.
bool findSameCramfsFiles(std::vector<CramfsNode> &nodes, QString &error);
