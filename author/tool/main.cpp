// marvex-author: masters playable disc images from pictures, sound and a disc script.
#include "author/image/fit.hpp"
#include "author/tool/commands.hpp"
#include "core/common/path_names.hpp"
#include "core/common/version.hpp"
#include "platform/console.hpp"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace marvex::author;

// Shown below the options by build --help, through the footer set in add_build. Being a raw
// string, it is printed with its quotes and line breaks as typed, but a closing parenthesis
// followed directly by a double quote would end it early. Nothing is parsed from this text, so a
// change to the script rules must be made here by hand too.
constexpr const char* kScriptFormat = R"(Disc script (JSON), paths relative to the script:
  {"sound": {"channels": "mono" or "stereo", "rate": 37800 or 18900},
   "quality": 1 to 100 (default 50), "fit": FIT (default "crop"),
   "items": [ ...in disc order, each an object with exactly one of these keys... ]}
  {"label": "NAME"}                     a place that commands name
  {"pictures": FOLDER, FILE or [FILES], "rate": 10, "audio": "x.wav", "quality": Q, "seconds": S,
   "fit": FIT}                          a sequence: pictures at a picture rate (up to 30 a second),
                                        lasting at least S seconds and as long as its sound
  {"still": "x.jpg", "seconds": 2, "audio": "x.wav", "quality": Q, "fit": FIT}
                                        one picture shown for a time
  {"jump": "NAME"}                      go to a label, whatever buttons are held (written as a
                                        button jump with every button's destination NAME)
  {"loop": "NAME"}                      go back to an earlier label until any button is pressed
                                        (written as a plain backward jump: a player goes on past it
                                        while a button is held, or when one was pressed since the
                                        last choice or the last loop that ended)
  {"timeout": "NAME"}                   where a choice goes after 10 seconds without a button
  {"choice": {"left": "NAME", "a": "NAME", ...}}   wait for start, up, down, left, right, a or b
  {"button_jump": {"start": "NAME", "b": "NAME", ...}}   go by the button held now (start: none held)
Any other key is an error, and a script needs at least one item and a picture that is shown.
A choice takes the first button held while it waits, and a button jump the one held when it is
reached: a button still held from an earlier press counts too.
Pictures are JPEG (turned upright as its EXIF orientation says), PNG (transparency over black),
PPM or PGM, read by their content; a folder gives its pictures in name order. A player shows the
248 x 216 picture at 4:3; FIT says how another shape becomes it: "crop" (the middle, cut to 4:3),
"pad" or "pad #RRGGBB" (the whole picture on black or that colour), "stretch" (the whole picture,
squeezed). A 248 x 216 picture is used as it is.
Sound is WAV: PCM of 8, 16, 24 or 32 bits or float of 32 or 64 bits (WAVE_FORMAT_EXTENSIBLE too),
mono or stereo (more channels are mixed down to stereo, with a warning), 1,000 to 768,000 Hz
resampled to the disc's rate.
Items that nothing reaches, labels that nothing names, a choice with no time-out target and a
time-out that no choice uses are warned about; a disc that shows no picture is refused.)";

// Every option the subcommands fill in.
struct Options {
    // The parser writes into these members and the run functions read them later, both through
    // references, so the one Options object must stay in place until the chosen command has
    // returned.
    BuildOptions build;
    DemoOptions demo;
    PictureOptions picture;
    SoundOptions sound;
    CompareOptions compare;
};

// A file name option: the text given becomes a path through UTF-8, which names any file on every system.
CLI::Option* add_path_option(CLI::App* cmd, const std::string& name, std::filesystem::path& path,
                             const std::string& description)
{
    // The callback runs while the command line is parsed, and only when the option was given;
    // otherwise the path keeps its earlier value, which is empty here. It holds a reference to the
    // path, so the target must outlive the parse. The option is returned so that callers can chain
    // ->required().
    return cmd->add_option_function<std::string>(
        name, [&path](const std::string& text) { path = marvex::path_from_utf8(text); }, description);
}

// A subcommand and what runs it.
struct Command {
    // Owned by the parent app, so it is valid only as long as that app lives.
    CLI::App* app;
    // Called after parsing, since it reads the options by reference.
    std::function<Outcome()> run;
};

Command add_build(CLI::App& app, BuildOptions& o)
{
    auto* cmd = app.add_subcommand("build", "Master a disc from a JSON disc script");
    add_path_option(cmd, "SCRIPT", o.script, "The disc script (JSON)")->required();
    // Without -o the path stays empty: the default that the help text names is not filled in
    // during parsing.
    add_path_option(cmd, "-o,--output", o.output,
                    "The .cue to write (its folder is made when missing); the .bin goes beside it (default: the "
                    "script's name with .cue, in the current folder)");
    cmd->add_flag("--zip", o.zip, "Also write a .zip holding the .cue and the .bin (same name)");
    cmd->footer(kScriptFormat);
    // Capturing by reference matters: at this point the options still hold their defaults, and a
    // copy would never see what the user typed.
    return {cmd, [&o] { return run_build(o); }};
}

Command add_demo(CLI::App& app, DemoOptions& o)
{
    auto* cmd = app.add_subcommand("demo", "Generate the demo disc's content and master it as DIR/demo.cue");
    add_path_option(cmd, "DIR", o.dir, "Folder for the content (DIR/content) and the disc")->required();
    return {cmd, [&o] { return run_demo(o); }};
}

Command add_picture(CLI::App& app, PictureOptions& o)
{
    auto* cmd = app.add_subcommand(
        "picture", "Encode one picture and report its size, quantisation and quality (luma PSNR, RGB PSNR, luma SSIM)");
    add_path_option(cmd, "IMAGE", o.image, "A JPEG, PNG, PPM or PGM (made 248 x 216 as --fit says)")->required();
    // The check only accepts or refuses the text; o.fit keeps it as typed. The colour form
    // contains a space, so a shell needs quotes around it. The default must be in o.fit before
    // capture_default_str copies it into the help.
    cmd->add_option("--fit", o.fit, "crop, pad, 'pad #RRGGBB' or stretch (see build --help)")
        ->check(CLI::Validator(
            [](const std::string& text) {
                auto fit = parse_fit(text);
                // A CLI11 validator accepts with an empty string; any other string is the error
                // message, so the user sees parse_fit's own words.
                return fit ? std::string() : fit.error();
            },
            "FIT"))
        ->capture_default_str();
    // Both ends of the range are included: 1 and 100 pass, while 0 and 101 stop the parse before
    // any picture is read.
    cmd->add_option("-q,--quality", o.quality, "1 (coarsest) to 100 (finest)")
        ->check(CLI::Range(1, 100))
        ->capture_default_str();
    // Left at 0 when not given.
    cmd->add_option("--max-bytes", o.max_bytes, "Largest packet size; the quality drops to fit");
    add_path_option(cmd, "-o,--output", o.packet, "Write the picture packet here");
    add_path_option(cmd, "--decoded", o.decoded, "Write the decoded picture here (PPM)");
    add_path_option(cmd, "--source", o.source, "Write the 248 x 216 source here (PPM)");
    return {cmd, [&o] { return run_picture(o); }};
}

Command add_sound(CLI::App& app, SoundOptions& o)
{
    auto* cmd = app.add_subcommand("sound", "Encode a WAV file to XA ADPCM and report its quality");
    add_path_option(cmd, "WAV", o.wav, "WAV: 8 to 32-bit PCM or float, any channels, 1,000 to 768,000 Hz")->required();
    // The two flags are independent, so four formats can be asked for; with neither, the sound is
    // mono at 37,800 Hz.
    cmd->add_flag("--stereo", o.stereo, "Encode two channels (default: mono)");
    cmd->add_flag("--half-rate", o.half_rate, "18,900 Hz instead of 37,800 Hz");
    add_path_option(cmd, "--decoded", o.decoded, "Write the decoded sound here (WAV)");
    return {cmd, [&o] { return run_sound(o); }};
}

Command add_compare(CLI::App& app, CompareOptions& o)
{
    auto* cmd = app.add_subcommand(
        "compare", "Print the luma PSNR, full-colour (RGB) PSNR and luma SSIM of a picture against a reference");
    add_path_option(cmd, "REFERENCE", o.reference, "JPEG, PNG, PPM or PGM")->required();
    add_path_option(cmd, "DECODED", o.decoded, "JPEG, PNG, PPM or PGM of the same size")->required();
    return {cmd, [&o] { return run_compare(o); }};
}

// Parses the command line, then runs the chosen subcommand. The status is 0 for success, help or
// version, 1 when a command reports an error, and 2 when the command line itself is wrong.
int run_program(std::vector<std::string> arguments)
{
    CLI::App app{"marvex-author: masters playable Playdia disc images (.cue + .bin) from pictures, sound and a "
                 "JSON disc script",
                 "marvex-author"};
    // Exactly one subcommand must be named; a bare call is a parse error and ends with status 2.
    app.require_subcommand(1);
    // "/x" is a path on every system, never an option (CLI11 would take it as one on Windows); the
    // subcommands added below inherit this.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", std::string("marvex-author ") + marvex::marvex_version());
    Options options;
    // Registration has to come before the parse. The braces are evaluated from left to right, so
    // the subcommands are added in this order.
    const std::vector<Command> commands{add_build(app, options.build), add_demo(app, options.demo),
                                        add_picture(app, options.picture), add_sound(app, options.sound),
                                        add_compare(app, options.compare)};
    // The pointers refer to the strings in arguments, which must therefore stay alive and
    // unchanged until the parse is done.
    std::vector<char*> argv = marvex::argument_pointers(arguments);
    try {
        app.parse(static_cast<int>(arguments.size()), argv.data());
    } catch (const CLI::ParseError& e) {
        // exit prints the help, version or error text and returns CLI11's own code. Help and
        // version give 0; all other codes are folded into 2, so a quality of 101, which CLI11
        // reports as 105, also gives 2.
        return app.exit(e) == 0 ? 0 : 2;
    }
    for (const Command& command : commands) {
        if (command.app->parsed()) {
            // A Result tests false on failure; the report goes to stderr, apart from the command's
            // normal output.
            if (const Outcome outcome = command.run(); !outcome) {
                std::fputs(format_error_report(outcome.error()).c_str(), stderr);
                return 1;
            }
            return 0;
        }
    }
    // No listed command was parsed, which counts as a wrong command line.
    return 2;
}

} // namespace

// The console object comes first because it supplies the arguments, and it lives until the end
// because it is told the final status before that status is returned to the system.
int main(int argc, char** argv)
{
    const marvex::Console console;
    const int status = run_program(console.arguments(argc, argv));
    console.hold_on_error(status);
    return status;
}
