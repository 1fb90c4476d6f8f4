#pragma once
// The user's data folder, as SDL finds it.
#include "core/common/result.hpp"

#include <filesystem>
#include <string>

namespace marvex {

// The user's data folder for marvex (SDL's preference path: $XDG_DATA_HOME/marvex/ or
// ~/.local/share/marvex/ on Linux, an empty XDG_DATA_HOME counting as unset; %APPDATA%\marvex\ on
// Windows), made when missing. The error says why there is none (SDL's text, or the folder's).
Result<std::filesystem::path, std::string> user_data_folder();

} // namespace marvex
