#pragma once
#include <filesystem>
#include <string>

namespace marvex {

// A path as plain text for messages and output lines: its bytes as they are, with every byte
// sequence that is not valid UTF-8 shown as U+FFFD.
std::string path_text(const std::filesystem::path& path);

} // namespace marvex
