// The one exception the command-line tools raise for bad input; its text names the file and place.
#pragma once

#include <stdexcept>
#include <string>

// The message carries no program name: each tool puts its own in front ("vorbix-render: ...").
class CToolError : public std::runtime_error {
public:
    explicit CToolError(const std::string& message) : std::runtime_error(message) {}
};
