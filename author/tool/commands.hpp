#pragma once
#include "core/common/error_report.hpp"
#include "core/common/result.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace marvex::author {

// What a command gives: success, or the error to report.
using Outcome = Result<void, ErrorReport>;

// File names given on the command line, as paths (taken from UTF-8, see path_from_utf8).
struct BuildOptions {
    std::filesystem::path script;
    std::filesystem::path output;
    bool zip = false;
};
struct DemoOptions {
    std::filesystem::path dir;
};
struct PictureOptions {
    std::filesystem::path image;
    std::string fit = "crop"; // as parse_fit reads it
    int quality = 50;
    std::size_t max_bytes = 0;
    std::filesystem::path packet;
    std::filesystem::path decoded;
    std::filesystem::path source;
};
struct SoundOptions {
    std::filesystem::path wav;
    bool stereo = false;
    bool half_rate = false;
    std::filesystem::path decoded;
};

struct CompareOptions {
    std::filesystem::path reference;
    std::filesystem::path decoded;
};

Outcome run_build(const BuildOptions& options);
Outcome run_demo(const DemoOptions& options);
Outcome run_picture(const PictureOptions& options);
Outcome run_sound(const SoundOptions& options);
Outcome run_compare(const CompareOptions& options);

} // namespace marvex::author
