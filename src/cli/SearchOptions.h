#pragma once
// The search options shared by the commands that search first (search, plan, apply-plan):
// --target ADDR[:PORT] (where the search goes, instead of the setting Device/SearchDestinations),
// --range SPEC (addresses also searched one by one, instead of Device/SearchRanges) and --wait MS
// (how long answers are collected).
#include "cli/CommandLine.h"

#include <vector>

struct SearchScope {
    int waitMs = 5000;
    std::vector<uint32_t> rangeAddresses;
};

void addSearchOptions(CommandLine &line);
// Reads the options after parse(). Sets the search destinations the SDK uses when --target is
// given. False after printing why not: *exitCode is then kUsageError for an option it refuses,
// 1 for a setting Device/SearchRanges it cannot use.
bool readSearchOptions(const CommandLine &line, SearchScope *scope, int *exitCode);
