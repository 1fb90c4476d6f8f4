#pragma once
// The files a headless run writes, checked before anything is written: no two of them may be the
// same file, and none may be a file the run reads.
#include "core/common/error_report.hpp"
#include "core/common/result.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marvex {

// One file the run writes and the option that asks for it ("--export-wav").
struct WrittenFile {
    std::string option;
    std::filesystem::path path;
    // A character device (/dev/null, a terminal) takes each write as it comes: two outputs may
    // share one. Two outputs into one file or one pipe would mix their bytes.
    bool device = false;
};

// The PPM dumps: at most `count` files frame_00000.ppm, frame_00001.ppm, ... in `dir`.
struct DumpFiles {
    std::filesystem::path dir;
    std::uint64_t count = 0;
};

// Whether `name` is the name of one of the first `count` dumps (the index as the run writes it:
// five digits at least, no further leading zeros).
bool is_dump_name(std::string_view name, std::uint64_t count);

// "{A} and {B} would write the same file: {path}" or "{A} would overwrite a file that the run
// reads: {input}" for the first clash found; nothing when there is none.
Result<void, ErrorReport> check_run_files(std::span<const WrittenFile> written, const std::optional<DumpFiles>& dumps,
                                          std::span<const std::filesystem::path> inputs);

} // namespace marvex
