#pragma once
#include "core/common/result.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace marvex::author {

// Writes a complete ZIP archive of named members (DEFLATE) under `temporary_path(path)`, for the
// caller to rename into place; on failure nothing is left under that name.
Result<void, std::string>
write_zip_temporary(const std::filesystem::path& path,
                    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& members);

} // namespace marvex::author
