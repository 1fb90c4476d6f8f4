#pragma once
// Where the window's quick saves and screenshots go: the folders, one per disc for the slots, and
// the file names.
#include "core/common/result.hpp"
#include "core/player/snapshot/disc_identity.hpp"

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

namespace marvex {

inline constexpr int kSlotCount = 10; // slots 0 to 9

// A disc's own folder of slots: the disc file's stem, '-' and eight hex digits of its identity,
// so that two discs with the same file name never share slots ("slideshow-1a2b3c4d").
std::filesystem::path disc_state_folder(const std::filesystem::path& disc, const DiscIdentity& identity);

// "slot0.state" ... "slot9.state".
std::filesystem::path slot_file_name(int slot);

// "<disc stem>-<YYYYMMDD-HHMMSS>.png" in `dir`, for the local time `taken`; while `exists` says the
// name is taken, "-2", "-3", ... is added before the extension.
std::filesystem::path screenshot_path(const std::filesystem::path& dir, const std::filesystem::path& disc,
                                      const std::tm& taken,
                                      const std::function<bool(const std::filesystem::path&)>& exists);

} // namespace marvex
