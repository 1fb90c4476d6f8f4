#pragma once
#include "core/common/result.hpp"

#include <string>
#include <vector>

namespace marvex::author {

// A tool error: the outermost message and its causes.
struct ToolError {
    std::string message;
    std::vector<std::string> causes;
};
using Outcome = Result<void, ToolError>;

// "Error: <message>", then a blank line, "Caused by:" and each cause indented, when there are any.
std::string format_error(const ToolError& error);

struct BuildOptions {
    std::string script;
    std::string output;
    bool zip = false;
};
struct DemoOptions {
    std::string dir;
};
struct PictureOptions {
    std::string image;
    int quality = 50;
    std::size_t max_bytes = 0;
    std::string packet;
    std::string decoded;
    std::string source;
};
struct SoundOptions {
    std::string wav;
    bool stereo = false;
    bool half_rate = false;
    std::string decoded;
};

struct CompareOptions {
    std::string reference;
    std::string decoded;
};

Outcome run_build(const BuildOptions& options);
Outcome run_demo(const DemoOptions& options);
Outcome run_picture(const PictureOptions& options);
Outcome run_sound(const SoundOptions& options);
Outcome run_compare(const CompareOptions& options);

} // namespace marvex::author
