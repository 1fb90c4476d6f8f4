#pragma once
#include "core/common/result.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace marvex::author {

// A complete ZIP archive of named members (DEFLATE), made in memory.
Result<std::vector<std::uint8_t>, std::string>
zip_archive_bytes(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& members);

} // namespace marvex::author
