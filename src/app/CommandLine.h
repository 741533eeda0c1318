#pragma once
// The arguments the program answers itself, before any window or display:
// "--help" (or "-h") and "--version" print a short text on standard output
// and end the program. Every other first argument is a sibling app's launch
// parameter and goes to the window as it stands.

#include <optional>

namespace CommandLine {

// The exit code when the arguments ask for help or the version (the text is
// printed by then), or nothing when the window is to open.
std::optional<int> answer(int argc, const char *const *argv);

} // namespace CommandLine
