/*
 * Writes the source material of the demo disc into a folder: numbered PNG frames for each
 * sequence, two still pictures, four WAV tunes and the JSON script that joins them.
 * write_demo_content runs the steps in that order and returns the first error, leaving in place
 * what was already written. The script names the files by relative path, so its text and the name
 * tables in write_demo_content must be changed together.
 */
#include "author/demo/demo_content.hpp"

#include "author/audio/wav.hpp"
#include "author/image/image_io.hpp"
#include "author/io/files.hpp"
#include "core/common/path_names.hpp"

#include <fmt/format.h>

namespace marvex::author {
namespace {

namespace fs = std::filesystem;

Result<void, std::string> write_frames(const fs::path& dir, const std::vector<RgbImage>& frames)
{
    std::error_code error;
    // The error_code form reports failure through the result instead of throwing, and a folder
    // that already exists is not an error.
    fs::create_directories(dir, error);
    if (error) {
        return fail(fmt::format("{}: cannot create folder: {}", display_path(dir), error.message()));
    }
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Zero-padded numbers (frame_000.png, frame_001.png) make name order equal frame order up
        // to 1,000 frames.
        if (auto written = write_png(dir / fmt::format("frame_{:03}.png", i), frames[i]); !written) {
            return written;
        }
    }
    return {};
}

Result<void, std::string> write_tune(const fs::path& path, DemoTune tune)
{
    return write_file_atomically(path, wav_bytes(demo_tune(tune)));
}

} // namespace

// Returns a fixed script. Each "pictures" value is a folder filled by write_frames, and each
// "still" or "audio" value is a file beside demo.json; every label that a choice, timeout, loop or
// jump names is defined in the same list.
std::string demo_script_text()
{
    // Intro, then a menu: left plays the circles, right the bars; after ten seconds without a
    // choice the intro plays again. The circles end on a choice of their own (a: again) that times
    // out back to the menu; the bars end in a loop that waits for any button, then go to the menu.
    return R"({
  "sound": {"channels": "mono", "rate": 37800},
  "quality": 60,
  "items": [
    {"label": "intro"},
    {"pictures": "intro", "rate": 10, "audio": "intro.wav"},
    {"label": "menu"},
    {"still": "menu.png", "seconds": 1, "audio": "menu.wav"},
    {"timeout": "intro"},
    {"choice": {"left": "circles", "right": "bars"}},
    {"label": "circles"},
    {"pictures": "circles", "rate": 10, "audio": "circles.wav"},
    {"still": "circles_end.png", "seconds": 0.2},
    {"timeout": "menu"},
    {"choice": {"a": "circles"}},
    {"label": "bars"},
    {"pictures": "bars", "rate": 10, "audio": "bars.wav"},
    {"label": "wait"},
    {"pictures": "wait", "rate": 10},
    {"loop": "wait"},
    {"jump": "menu"}
  ]
}
)";
}

Result<void, std::string> write_demo_content(const fs::path& dir)
{
    std::error_code error;
    fs::create_directories(dir, error);
    if (error) {
        return fail(fmt::format("{}: cannot create folder: {}", display_path(dir), error.message()));
    }
    // All four sequences are drawn into memory before the first is written. The first member of
    // each pair becomes the folder name.
    const std::array<std::pair<const char*, std::vector<RgbImage>>, 4> sequences{{
        {"intro", demo_intro_frames()},
        {"circles", demo_circles_frames()},
        {"bars", demo_bars_frames()},
        {"wait", demo_wait_frames()},
    }};
    for (const auto& [name, frames] : sequences) {
        if (auto written = write_frames(dir / name, frames); !written) {
            return written;
        }
    }
    for (const auto& [name, image] :
         {std::pair{"menu.png", demo_menu_picture()}, std::pair{"circles_end.png", demo_circles_end_picture()}}) {
        if (auto written = write_png(dir / name, image); !written) {
            return written;
        }
    }
    const std::array<std::pair<const char*, DemoTune>, 4> tunes{{{"intro.wav", DemoTune::Intro},
                                                                 {"menu.wav", DemoTune::Menu},
                                                                 {"circles.wav", DemoTune::Circles},
                                                                 {"bars.wav", DemoTune::Bars}}};
    for (const auto& [name, tune] : tunes) {
        if (auto written = write_tune(dir / name, tune); !written) {
            return written;
        }
    }
    const std::string script = demo_script_text();
    // Written last, so a run that fails earlier does not leave a new script that points to
    // pictures or sounds it never wrote.
    return write_file_atomically(dir / "demo.json", std::vector<std::uint8_t>(script.begin(), script.end()));
}

} // namespace marvex::author
