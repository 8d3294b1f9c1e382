// The whole program from start to end: start-up dialogue, loading, the
// command loop, and the restart after NF. Gives the exit status.
#pragma once

#include <string>
#include <vector>

#include "platform/console.h"

namespace tarnwick {

int RunProgram(Console& console, const std::vector<std::string>& parameters, const std::string& programPath);

}  // namespace tarnwick
