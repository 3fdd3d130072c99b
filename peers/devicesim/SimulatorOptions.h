#pragma once
// devicesim's command line (docs/simulator.md, "Options").
#include "FleetConfig.h"

#include <string>
#include <vector>

// The environment variable that gives generated devices their admin password (a password on
// the command line would be visible to every user of the machine).
constexpr const char *kPasswordVariable = "QUILLMARK_SIM_PASSWORD";

// Reads the command line (without the program name) into config. *help is set for --help.
// An error names the option or argument at fault.
bool parseArguments(const std::vector<std::string> &args, FleetConfig *config, bool *help,
                    std::string *error);
// The help text: usage and one line or more per option.
std::string usageText();
