#pragma once
#include "core/common/result.hpp"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace marvex::author {

// Reads a whole file; the error text names the path.
Result<std::vector<std::uint8_t>, std::string> read_file(const std::filesystem::path& path);

// The name a file is written under until it is complete: `path` with ".part" added.
std::filesystem::path temporary_path(const std::filesystem::path& path);

// Writes `bytes` to `temporary_path(path)`; on failure nothing is left under that name.
Result<void, std::string> write_temporary(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Writes `bytes` to a temporary name beside `path` and renames it into place, so that a failure
// never leaves a half-written file under the final name.
Result<void, std::string> write_file_atomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Renames a finished temporary file to its final path; on failure the temporary file is removed.
Result<void, std::string> rename_into_place(const std::filesystem::path& temporary, const std::filesystem::path& path);

} // namespace marvex::author
