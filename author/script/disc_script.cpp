/*
 * Turns the JSON text of a disc script into a DiscScript, checking it strictly on the way.
 * parse_disc_script settles the top-level sound, quality and fit first, since picture items fall
 * back on the last two, then sends each entry of "items" through script_item, which works out the
 * entry's kind and builds a label, a picture sequence or a player command. Errors travel up as
 * strings through Result, and the first one ends the parse, so no partial script is returned. A
 * Context passed to the helpers gives each message the script's name and a JSON pointer to the
 * offending value. Checks that need the whole script, on labels and on sense, run last.
 */
#include "author/script/disc_script.hpp"

#include "author/image/image_io.hpp"
#include "author/io/files.hpp"
#include "author/script/json_reader.hpp"
#include "author/script/script_checks.hpp"
#include "core/common/ascii_text.hpp"
#include "core/common/path_names.hpp"

#include <algorithm>
#include <span>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace marvex::author {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Button names in destination order.
constexpr std::array<const char*, kDestinationCount> kButtonNames{"start", "up", "down", "left", "right", "a", "b"};
// Each of these keys names a kind of item, and script_item demands exactly one per item. A new
// kind must be added here as well as handled there.
constexpr std::array<const char*, 8> kItemKeys{"label", "pictures", "still",  "jump",
                                               "loop",  "timeout",  "choice", "button_jump"};
constexpr std::array<std::string_view, 4> kScriptKeys{"sound", "quality", "fit", "items"};
constexpr std::array<std::string_view, 2> kSoundKeys{"channels", "rate"};
// The kind's own key is in its list because known_keys checks every key of the item, that one
// included. "rate" is absent from the still list: sequence_item derives a still's rate from its
// duration.
constexpr std::array<std::string_view, 6> kPicturesKeys{"pictures", "rate", "audio", "quality", "seconds", "fit"};
constexpr std::array<std::string_view, 5> kStillKeys{"still", "seconds", "audio", "quality", "fit"};
// Lower case only, as is_picture_file lowers a file's extension before it looks here.
constexpr std::array<std::string_view, 6> kPictureExtensions{".jpg", ".jpeg", ".png", ".ppm", ".pgm", ".pnm"};

// A key as one reference token of a JSON pointer: "~" becomes "~0" and "/" becomes "~1".
std::string pointer_token(const std::string& key)
{
    // Built in one pass over the key, so the "~" of an inserted escape is not escaped again:
    // "a/b~c" gives "a~1b~0c".
    std::string token;
    for (const char c : key) {
        token += c == '~' ? "~0" : (c == '/' ? "~1" : std::string(1, c));
    }
    return token;
}

// What the script's top level sets for every picture item that does not set it itself.
struct ItemDefaults {
    int quality = 50;
    FitSettings fit;
};

// Holds references, so it must not outlive the name and folder given to parse_disc_script, which
// makes one for the length of its call.
struct Context {
    const std::string& name;
    const fs::path& base_dir;

    std::string error(const std::string& pointer, const std::string& message) const
    {
        return fmt::format("{}: {}: {}", name, pointer, message);
    }
};

// Refuses the first key of `object` that `allowed` does not list.
Result<void, std::string> known_keys(const Context& ctx, const Json& object, const std::string& pointer,
                                     std::span<const std::string_view> allowed)
{
    // nlohmann::json keeps an object's keys sorted, so the key reported is the first in that
    // order, not the first written in the script.
    for (const auto& entry : object.items()) {
        if (std::find(allowed.begin(), allowed.end(), entry.key()) != allowed.end()) {
            continue;
        }
        const std::string at = pointer + "/" + pointer_token(entry.key());
        // Only label and command items come with a single allowed key; the lists for the top
        // level, the sound and the picture items hold two or more.
        if (allowed.size() == 1) {
            return fail(ctx.error(at, fmt::format("unknown key (a {} item has no other key)", allowed[0])));
        }
        return fail(ctx.error(at, fmt::format("unknown key (expected one of {})", fmt::join(allowed, ", "))));
    }
    return {};
}

// The type is tested before get_ref, which throws on a value that is not a string.
Result<std::string, std::string> label_name(const Context& ctx, const Json& value, const std::string& pointer)
{
    if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
        return fail(ctx.error(pointer, "expected a label name (a non-empty string)"));
    }
    return value.get<std::string>();
}

// An absent key yields `fallback` as it stands, without the range check. The top level passes an
// empty pointer, so its errors read "/quality".
Result<double, std::string> positive_number(const Context& ctx, const Json& object, const char* key, double fallback,
                                            double maximum, const std::string& pointer)
{
    const auto it = object.find(key);
    if (it == object.end()) {
        return fallback;
    }
    // Written as a negated "above 0" so that a NaN would be refused too.
    if (!it->is_number() || !(it->get<double>() > 0.0) || it->get<double>() > maximum) {
        return fail(ctx.error(pointer + "/" + key, fmt::format("expected a number above 0 and at most {}", maximum)));
    }
    return it->get<double>();
}

// A file of a folder taken as a picture: one with a picture's extension (so that a damaged one is
// reported, not skipped), or one whose first bytes are a picture's. Hidden files are left out.
bool is_picture_file(const fs::path& path)
{
    const std::string file = path_utf8(path.filename());
    if (file.empty() || file[0] == '.') {
        return false;
    }
    const std::string ext = ascii_lower(path_utf8(path.extension()));
    if (std::find(kPictureExtensions.begin(), kPictureExtensions.end(), ext) != kPictureExtensions.end()) {
        return true;
    }
    // Reached only for other extensions, so the file is opened just when its name does not decide.
    return looks_like_picture(file_start(path));
}

// An item without "fit" takes the fallback: the script's own setting for an item, a default
// FitSettings for the top level. parse_fit's message is passed on with the pointer in front.
Result<FitSettings, std::string> fit_setting(const Context& ctx, const Json& object, FitSettings fallback,
                                             const std::string& pointer)
{
    const auto it = object.find("fit");
    if (it == object.end()) {
        return fallback;
    }
    auto fit = it->is_string() ? parse_fit(it->get_ref<const std::string&>()) : parse_fit("");
    if (!fit) {
        return fail(ctx.error(pointer + "/fit", fit.error()));
    }
    return *fit;
}

// A list keeps the order written and may repeat a file; a folder gives its own picture files,
// without entering subfolders. Names are taken relative to the script's folder, but an absolute
// path replaces that folder when joined.
Result<std::vector<fs::path>, std::string> picture_files(const Context& ctx, const Json& value,
                                                         const std::string& pointer)
{
    std::vector<fs::path> files;
    if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (!value[i].is_string()) {
                return fail(ctx.error(fmt::format("{}/{}", pointer, i), "expected a file name"));
            }
            files.push_back(ctx.base_dir / path_from_utf8(value[i].get<std::string>()));
        }
    } else if (value.is_string()) {
        const fs::path path = ctx.base_dir / path_from_utf8(value.get<std::string>());
        std::error_code error;
        // With an error code, a path that does not exist is simply not a directory. It is then
        // taken as a file, and the check at the end reports it as not found.
        if (fs::is_directory(path, error)) {
            for (const auto& entry : fs::directory_iterator(path, error)) {
                if (entry.is_regular_file() && is_picture_file(entry.path())) {
                    files.push_back(entry.path());
                }
            }
            // Directory order is unspecified, so sorting fixes the order of the pictures. Names
            // compare as text: "10.png" comes before "2.png" unless numbers are padded with zeros.
            std::sort(files.begin(), files.end());
        } else {
            files.push_back(path);
        }
    } else {
        return fail(ctx.error(pointer, "expected a file, a folder or a list of files"));
    }
    if (files.empty()) {
        return fail(ctx.error(pointer, fmt::format("no pictures found ({})", kPictureForms)));
    }
    // Confirms that the files exist while the script is parsed; their contents are not decoded
    // here.
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::error_code error;
        if (!fs::is_regular_file(files[i], error)) {
            return fail(ctx.error(pointer, fmt::format("picture {} not found", display_path(files[i]))));
        }
    }
    return files;
}

// `item` must hold "still" or "pictures", which script_item has made sure of: indexing a const
// JSON object with a missing key is undefined.
Result<SequenceItem, std::string> sequence_item(const Context& ctx, const Json& item, const std::string& pointer,
                                                const ItemDefaults& defaults)
{
    SequenceItem seq;
    seq.where = fmt::format("{}: {}", ctx.name, pointer);
    const bool still = item.contains("still");
    auto files =
        picture_files(ctx, still ? item["still"] : item["pictures"], pointer + (still ? "/still" : "/pictures"));
    if (!files) {
        return fail(files.error());
    }
    seq.pictures = std::move(*files);
    if (still && seq.pictures.size() != 1) {
        return fail(ctx.error(pointer + "/still", "a still is exactly one picture"));
    }
    auto rate = positive_number(ctx, item, "rate", still ? 1.0 : 10.0, 30.0, pointer);
    auto seconds = positive_number(ctx, item, "seconds", still ? 2.0 : 0.0001, 3600.0, pointer);
    auto quality = positive_number(ctx, item, "quality", defaults.quality, 100.0, pointer);
    auto fit = fit_setting(ctx, item, defaults.fit, pointer);
    // All four settings are read before any is tested; when several are wrong, the order rate,
    // seconds, quality, fit decides which is reported.
    if (!rate || !seconds || !quality || !fit) {
        return fail(!rate ? rate.error() : (!seconds ? seconds.error() : (!quality ? quality.error() : fit.error())));
    }
    seq.fit = *fit;
    seq.rate = *rate;
    seq.seconds = *seconds;
    if (still) {
        // One picture shown for the whole duration.
        if (seq.seconds < 1.0 / 30.0) {
            return fail(ctx.error(pointer + "/seconds", "a still lasts at least 1/30 second"));
        }
        // Replaces the fallback rate read above: the default 2 seconds gives 0.5 pictures per
        // second. The floor of 1/30 second keeps this within the 30 per second allowed to
        // sequences.
        seq.rate = 1.0 / seq.seconds;
    }
    // Drops any fraction: 72.9 becomes 72.
    seq.quality = static_cast<int>(*quality);
    if (const auto audio = item.find("audio"); audio != item.end()) {
        if (!audio->is_string()) {
            return fail(ctx.error(pointer + "/audio", "expected a WAV file name"));
        }
        seq.audio = ctx.base_dir / path_from_utf8(audio->get<std::string>());
        std::error_code error;
        if (!fs::is_regular_file(*seq.audio, error)) {
            return fail(
                ctx.error(pointer + "/audio", fmt::format("sound file {} not found", display_path(*seq.audio))));
        }
    }
    return seq;
}

// `key` must be one of the five command kinds, since anything that is not jump, loop, timeout or
// choice is treated as a button jump.
Result<CommandItem, std::string> command_item(const Context& ctx, const Json& item, const std::string& key,
                                              const std::string& pointer)
{
    CommandItem cmd;
    cmd.where = fmt::format("{}: {}/{}", ctx.name, pointer, key);
    const Json& value = item[key];
    if (key == "jump" || key == "loop" || key == "timeout") {
        auto label = label_name(ctx, value, pointer + "/" + key);
        if (!label) {
            return fail(label.error());
        }
        if (key == "jump") {
            // A player takes a plain backward jump as a loop exit while a button is held or after
            // a press, so a jump is a button jump whose every button leads to the same label.
            cmd.code = CommandCode::ButtonJump;
            cmd.labels.fill(*label);
        } else {
            // Both use the first slot alone and leave the others unset. A loop is the plain jump
            // that "jump" avoids.
            cmd.code = key == "timeout" ? CommandCode::SetTimeout : CommandCode::Jump;
            cmd.labels[0] = *label;
        }
        return cmd;
    }
    cmd.code = key == "choice" ? CommandCode::Choice : CommandCode::ButtonJump;
    if (!value.is_object() || value.empty()) {
        return fail(ctx.error(pointer + "/" + key, "expected an object of button: label"));
    }
    for (const auto& entry : value.items()) {
        const std::string& button = entry.key();
        const Json& target = entry.value();
        // The position in kButtonNames is the label's slot, so "left" fills slot 3. Buttons the
        // script leaves out keep an empty slot.
        const auto slot =
            std::find_if(kButtonNames.begin(), kButtonNames.end(), [&](const char* name) { return button == name; });
        const std::string at = fmt::format("{}/{}/{}", pointer, key, pointer_token(button));
        if (slot == kButtonNames.end()) {
            return fail(ctx.error(at, "unknown button (start, up, down, left, right, a, b)"));
        }
        auto label = label_name(ctx, target, at);
        if (!label) {
            return fail(label.error());
        }
        cmd.labels[static_cast<std::size_t>(slot - kButtonNames.begin())] = *label;
    }
    // Slot 0 is "start". A choice may leave it out.
    if (cmd.code == CommandCode::ButtonJump && !cmd.labels[0]) {
        return fail(
            ctx.error(pointer + "/" + key, "a button jump needs \"start\": the destination with no button held"));
    }
    return cmd;
}

// Starts from XaFormat's defaults and overrides only the keys present, so either may be given
// alone.
Result<XaFormat, std::string> sound_format(const Context& ctx, const Json& root)
{
    XaFormat format;
    const auto it = root.find("sound");
    if (it == root.end()) {
        return format;
    }
    if (!it->is_object()) {
        return fail(ctx.error("/sound", "expected an object with \"channels\" and \"rate\""));
    }
    if (auto known = known_keys(ctx, *it, "/sound", kSoundKeys); !known) {
        return fail(known.error());
    }
    if (const auto ch = it->find("channels"); ch != it->end()) {
        // Comparing JSON values directly needs no type test: a number or null equals neither
        // string and is refused. Likewise the rate below must be a number, not the text "37800".
        if (*ch != "mono" && *ch != "stereo") {
            return fail(ctx.error("/sound/channels", "expected \"mono\" or \"stereo\""));
        }
        format.channels = *ch == "stereo" ? XaChannels::Stereo : XaChannels::Mono;
    }
    if (const auto rate = it->find("rate"); rate != it->end()) {
        if (*rate != 37800 && *rate != 18900) {
            return fail(ctx.error("/sound/rate", "expected 37800 or 18900"));
        }
        format.rate = *rate == 18900 ? XaRate::Hz18900 : XaRate::Hz37800;
    }
    return format;
}

Result<ScriptItem, std::string> script_item(const Context& ctx, const Json& item, const std::string& pointer,
                                            const ItemDefaults& defaults)
{
    if (!item.is_object()) {
        return fail(ctx.error(pointer, "expected an object"));
    }
    std::vector<std::string> keys;
    for (const char* key : kItemKeys) {
        if (item.contains(key)) {
            keys.emplace_back(key);
        }
    }
    // Catches both an item with no kind and one with two, such as a label and a jump together;
    // `keys[0]` is valid only after this.
    if (keys.size() != 1) {
        return fail(ctx.error(pointer, "expected exactly one of label, pictures, still, jump, loop, timeout, choice, "
                                       "button_jump"));
    }
    const std::string& key = keys[0];
    // A view into `keys`, which must stay unchanged while `allowed` is in use.
    const std::string_view kind[] = {key};
    const std::span<const std::string_view> allowed =
        key == "pictures" ? std::span<const std::string_view>(kPicturesKeys)
                          : (key == "still" ? std::span<const std::string_view>(kStillKeys) : kind);
    if (auto known = known_keys(ctx, item, pointer, allowed); !known) {
        return fail(known.error());
    }
    if (key == "label") {
        auto name = label_name(ctx, item[key], pointer + "/label");
        if (!name) {
            return fail(name.error());
        }
        return LabelItem{*name};
    }
    if (key == "pictures" || key == "still") {
        auto seq = sequence_item(ctx, item, pointer, defaults);
        if (!seq) {
            return fail(seq.error());
        }
        return *seq;
    }
    auto cmd = command_item(ctx, item, key, pointer);
    if (!cmd) {
        return fail(cmd.error());
    }
    return *cmd;
}

} // namespace

Result<DiscScript, std::string> parse_disc_script(std::string_view text, const std::string& name,
                                                  const std::filesystem::path& base_dir)
{
    auto json = parse_json(text);
    if (!json) {
        return fail(fmt::format("{}: {}", name, json.error()));
    }
    const Context ctx{name, base_dir};
    // The shape is settled first, because the steps below look up keys on the root and index
    // "items" without testing again.
    if (!json->is_object() || !json->contains("items") || !(*json)["items"].is_array()) {
        return fail(ctx.error("/", "expected an object with an \"items\" array"));
    }
    if (auto known = known_keys(ctx, *json, "", kScriptKeys); !known) {
        return fail(known.error());
    }
    DiscScript script;
    auto sound = sound_format(ctx, *json);
    if (!sound) {
        return fail(sound.error());
    }
    script.sound = *sound;
    auto quality = positive_number(ctx, *json, "quality", 50.0, 100.0, "");
    auto fit = fit_setting(ctx, *json, FitSettings{}, "");
    if (!quality || !fit) {
        return fail(!quality ? quality.error() : fit.error());
    }
    const ItemDefaults defaults{static_cast<int>(*quality), *fit};
    const Json& items = (*json)["items"];
    if (items.empty()) {
        return fail(ctx.error("/items", "expected at least one item"));
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto item = script_item(ctx, items[i], fmt::format("/items/{}", i), defaults);
        if (!item) {
            return fail(item.error());
        }
        script.items.push_back(std::move(*item));
    }
    // Waits until all items are in, as a jump may name a label that comes later in the script.
    if (auto checked = check_labels(script, name); !checked) {
        return fail(checked.error());
    }
    auto warnings = check_script_sense(script, name);
    if (!warnings) {
        return fail(warnings.error());
    }
    // Findings that do not stop the parse are handed to the caller with the script.
    script.warnings = std::move(*warnings);
    return script;
}

Result<DiscScript, std::string> load_disc_script(const std::filesystem::path& path)
{
    auto bytes = read_file(path);
    if (!bytes) {
        return fail(bytes.error());
    }
    const std::string text(bytes->begin(), bytes->end());
    // Passing the script's own folder makes its file names relative to the script, not to the
    // working directory.
    return parse_disc_script(text, display_path(path), path.parent_path());
}

} // namespace marvex::author
