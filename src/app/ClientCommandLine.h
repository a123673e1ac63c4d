#pragma once

#include <optional>

namespace morlix {

// Answers --help and --version before any window system is touched, so both work without a
// display. Returns the exit code when the program should end, nothing when it should start.
// Options of Qt's own (-platform, -display, ...) are left to the application object.
std::optional<int> answerCommandLine(int argc, char* argv[]);

} // namespace morlix
