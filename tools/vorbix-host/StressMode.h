// vorbix-host's stress mode: a torture a hostile host could put the plug-in through, step by step, each
// step in a child process under a time limit.
#pragma once

#include <string>
#include <vector>

std::string StressUsage(const std::string& program);

// Runs "stress PLUGIN [options]"; answers 0 when every step passed.
int RunStress(const std::string& pluginPath, const std::vector<std::string>& args);
