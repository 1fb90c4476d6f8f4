// marvex-author: masters playable disc images from pictures, sound and a disc script.
#include "tool/commands.hpp"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace marvex::author;
    CLI::App app{"marvex-author: masters playable Playdia disc images (.cue + .bin) from pictures, sound and a "
                 "JSON disc script",
                 "marvex-author"};
    app.require_subcommand(1);
    app.set_version_flag("--version", "marvex-author 0.2.0");

    BuildOptions build;
    auto* build_cmd = app.add_subcommand("build", "Master a disc from a JSON disc script");
    build_cmd->add_option("SCRIPT", build.script, "The disc script (JSON)")->required();
    build_cmd->add_option("-o,--output", build.output, "The .cue to write; the .bin goes beside it (default: "
                                                       "the script's name with .cue, in the current folder)");
    build_cmd->add_flag("--zip", build.zip, "Also write a .zip holding the .cue and the .bin (same name)");

    build_cmd->footer(R"(Disc script (JSON), paths relative to the script:
  {"sound": {"channels": "mono" or "stereo", "rate": 37800 or 18900},
   "quality": 1 to 100 (default 50),
   "items": [ ...in disc order, each an object with exactly one of these keys... ]}
  {"label": "NAME"}                     a place that commands name
  {"pictures": FOLDER, FILE or [FILES], "rate": 10, "audio": "x.wav", "quality": Q, "seconds": S}
                                        a sequence: PNG or PPM pictures at a picture rate (up to 30 a
                                        second), lasting at least S seconds and as long as its sound
  {"still": "x.png", "seconds": 2, "audio": "x.wav"}   one picture shown for a time
  {"jump": "NAME"}                      go to a label
  {"loop": "NAME"}                      go back to an earlier label until any button is pressed
  {"timeout": "NAME"}                   where a choice goes after 10 seconds without a button
  {"choice": {"left": "NAME", "a": "NAME", ...}}   wait for start, up, down, left, right, a or b
  {"button_jump": {"start": "NAME", "b": "NAME", ...}}   go by the button held now (start: none held)
Pictures are scaled to 248 x 216; sound is 16-bit PCM WAV at any rate, mono or stereo.)");

    DemoOptions demo;
    auto* demo_cmd = app.add_subcommand("demo", "Generate the demo disc's content and master it as DIR/demo.cue");
    demo_cmd->add_option("DIR", demo.dir, "Folder for the content (DIR/content) and the disc")->required();

    PictureOptions picture;
    auto* picture_cmd = app.add_subcommand("picture", "Encode one picture and report its size and quality");
    picture_cmd->add_option("IMAGE", picture.image, "A PNG or binary PPM (scaled to 248 x 216)")->required();
    picture_cmd->add_option("-q,--quality", picture.quality, "1 (coarsest) to 100 (finest)")
        ->check(CLI::Range(1, 100))
        ->capture_default_str();
    picture_cmd->add_option("--max-bytes", picture.max_bytes, "Largest packet size; the quality drops to fit");
    picture_cmd->add_option("-o,--output", picture.packet, "Write the picture packet here");
    picture_cmd->add_option("--decoded", picture.decoded, "Write the decoded picture here (PPM)");
    picture_cmd->add_option("--source", picture.source, "Write the 248 x 216 source here (PPM)");

    SoundOptions sound;
    auto* sound_cmd = app.add_subcommand("sound", "Encode a WAV file to XA ADPCM and report its quality");
    sound_cmd->add_option("WAV", sound.wav, "16-bit PCM WAV, mono or stereo, any rate")->required();
    sound_cmd->add_flag("--stereo", sound.stereo, "Encode two channels (default: mono)");
    sound_cmd->add_flag("--half-rate", sound.half_rate, "18,900 Hz instead of 37,800 Hz");
    sound_cmd->add_option("--decoded", sound.decoded, "Write the decoded sound here (WAV)");

    CompareOptions compare;
    auto* compare_cmd = app.add_subcommand("compare", "Print the luma PSNR of a picture against a reference");
    compare_cmd->add_option("REFERENCE", compare.reference, "PNG or PPM")->required();
    compare_cmd->add_option("DECODED", compare.decoded, "PNG or PPM of the same size")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    Outcome outcome;
    if (*build_cmd) {
        outcome = run_build(build);
    } else if (*demo_cmd) {
        outcome = run_demo(demo);
    } else if (*picture_cmd) {
        outcome = run_picture(picture);
    } else if (*sound_cmd) {
        outcome = run_sound(sound);
    } else {
        outcome = run_compare(compare);
    }
    if (!outcome) {
        std::fputs(format_error(outcome.error()).c_str(), stderr);
        return 1;
    }
    return 0;
}
