#pragma once
#include "core/common/result.hpp"

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace marvex::author {

// Parses JSON text without exceptions; a syntax error comes back as "line L, column C: message".
Result<nlohmann::json, std::string> parse_json(std::string_view text);

} // namespace marvex::author
