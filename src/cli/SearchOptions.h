#pragma once
// The search options shared by the commands that search first (search, plan, apply-plan):
// --target ADDR[:PORT] (where the search goes, instead of the setting Device/SearchDestinations)
// and --wait MS (how long answers are collected).
#include "cli/CommandLine.h"

void addSearchOptions(CommandLine &line);
// Reads both options after parse(); false after a usage error. Sets the search destinations the
// SDK uses when --target is given.
bool readSearchOptions(const CommandLine &line, int *waitMs);
