// The editor's canvas as its container draws it: the background, then each knob's strip frame for its value.
#pragma once

#include <memory>

class CPicture;

namespace artwork {

// values[parameter] in 0..1 for each of the 38 parameters; parameters without a knob are ignored.
std::unique_ptr<CPicture> ComposeEditor(const CPicture& background, const CPicture& strip, const double* values);

}  // namespace artwork
