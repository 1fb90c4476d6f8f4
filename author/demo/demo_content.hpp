#pragma once
#include "author/audio/pcm.hpp"
#include "author/picture/picture_types.hpp"
#include "core/common/result.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace marvex::author {

// Pictures of the demo disc, all 248 x 216 and drawn by program.
std::vector<RgbImage> demo_intro_frames();   // title over a moving gradient and a bouncing ball
RgbImage demo_menu_picture();                // the choice between the two sequences
std::vector<RgbImage> demo_circles_frames(); // rings spreading from the centre
RgbImage demo_circles_end_picture();         // "A: again, or wait for the menu"
std::vector<RgbImage> demo_bars_frames();    // colour bars sliding past
std::vector<RgbImage> demo_wait_frames();    // "press any button", pulsing

// Music-like sound at 37,800 Hz mono: a melody of plucked notes over a bass line.
enum class DemoTune { Intro, Menu, Circles, Bars };
PcmAudio demo_tune(DemoTune tune);

// The disc script of the demo (paths relative to the folder it is written into).
std::string demo_script_text();

// Writes every picture (PNG), sound (WAV) and demo.json into `dir`, created if needed.
Result<void, std::string> write_demo_content(const std::filesystem::path& dir);

} // namespace marvex::author
