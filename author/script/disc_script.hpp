#pragma once
#include "author/audio/xa_encoder.hpp"
#include "author/image/fit.hpp"
#include "author/mastering/stream_layout.hpp"
#include "core/common/result.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace marvex::author {

// A run of pictures at a picture rate, with optional sound; a still is a one-picture sequence.
struct SequenceItem {
    std::vector<std::filesystem::path> pictures;
    double rate = 10.0;
    double seconds = 0.0; // at least this long (a still's duration)
    std::optional<std::filesystem::path> audio;
    int quality = 50;
    FitSettings fit;
    std::string where; // the item's position in the script, for messages
};

struct LabelItem {
    std::string name;
};

struct CommandItem {
    CommandCode code = CommandCode::Jump;
    std::array<std::optional<std::string>, kDestinationCount> labels;
    std::string where;
};

using ScriptItem = std::variant<LabelItem, SequenceItem, CommandItem>;

struct DiscScript {
    XaFormat sound;
    std::vector<ScriptItem> items;
    std::vector<std::string> warnings; // what builds but may not be meant (see check_script_sense)
};

// Parses a disc script. Paths in it are relative to `base_dir`; picture folders are listed (in name
// order, the files that are pictures by their content or by a picture's extension, hidden ones
// left out), and a script that makes no sense as a disc is refused or warned about. Errors name `name` and the
// position: line and column for bad JSON, the JSON pointer of the offending value otherwise.
Result<DiscScript, std::string> parse_disc_script(std::string_view text, const std::string& name,
                                                  const std::filesystem::path& base_dir);

Result<DiscScript, std::string> load_disc_script(const std::filesystem::path& path);

} // namespace marvex::author
