#pragma once

#include <string>

namespace skeleton {

// Reads a whole file into `out`. False when it cannot be opened or read; `out` is then empty.
// Safe on any thread. Paths are used as given (the engine's search paths are the caller's job).
[[nodiscard]] bool readTextFile(const std::string& path, std::string& out);

} // namespace skeleton
