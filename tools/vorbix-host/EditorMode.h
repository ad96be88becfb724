// vorbix-host's editor mode: opens a plug-in's editor in a window, turns knobs with mouse messages, saves a screenshot.
#pragma once

#include <string>
#include <vector>

// The usage lines of the mode, for the host's help text.
std::string EditorUsage(const std::string& program);

// Runs "editor PLUGIN [options]" and answers the exit code; throws CToolError or std::runtime_error for
// bad input or a plug-in that fails. Prints every automation the plug-in reported to stdout.
int RunEditor(const std::string& pluginPath, const std::vector<std::string>& args);
