#pragma once
#include "common/result.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace marvex::author {

// Writes a ZIP archive of named members (DEFLATE), under a temporary name first, renamed into
// place only once the archive is complete.
Result<void, std::string> write_zip(const std::filesystem::path& path,
                                    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& members);

} // namespace marvex::author
