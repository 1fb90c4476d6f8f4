/*
 * Turns structured option values into typed records, or into a CliValueError whose to_string gives
 * the message. Each parser splits at the first colon, converts the left part and then the right,
 * and returns at the first problem, so a value with two mistakes reports the left one. The two
 * options that start with a frame number share split_frame, and button names go through
 * button_from_name.
 */
#include "app/cli/values.hpp"

#include "app/input/keys.hpp"

#include "core/common/ascii_text.hpp"
#include "core/common/path_names.hpp"
#include "core/common/utf8_text.hpp"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <limits>

namespace marvex {
namespace {

constexpr std::array<PlaydiaButton, kButtonCount> kAllButtons{
    PlaydiaButton::Up, PlaydiaButton::Down, PlaydiaButton::Left,  PlaydiaButton::Right,
    PlaydiaButton::A,  PlaydiaButton::B,    PlaydiaButton::Start, PlaydiaButton::Select,
};

// Expects `lowered` in lower case already, since the comparison with button_name is exact. With
// allow_select false, Select is treated like an unknown name.
std::optional<PlaydiaButton> button_from_name(std::string_view lowered, bool allow_select)
{
    for (PlaydiaButton b : kAllButtons) {
        if (b == PlaydiaButton::Select && !allow_select) {
            continue;
        }
        if (button_name(b) == lowered) {
            return b;
        }
    }
    return std::nullopt;
}

} // namespace

std::string CliValueError::to_string() const
{
    switch (kind) {
    case Kind::RemapSyntax:
        return "expected BUTTON:KEY, for example a:space";
    case Kind::UnknownButton:
        return fmt::format("unknown Playdia button '{}'; expected up, down, left, right, a, b, start, or select", text);
    case Kind::EscapeReserved:
        return "escape is reserved for exiting the emulator";
    case Kind::UnknownKey:
        return fmt::format("unknown key '{}'", text);
    case Kind::PressAtSyntax:
        return "expected FRAME:BUTTON";
    case Kind::BadFrame:
        return "frame must be a non-negative integer";
    case Kind::BadPressButton:
        return "button must be up, down, left, right, a, b, or start";
    case Kind::SaveStateSyntax:
        return "expected FRAME:PATH";
    case Kind::EmptyPath:
        return "path must not be empty";
    }
    // Reached only when `kind` holds none of the listed values; each listed case returns above.
    return {};
}

Result<Remapping, CliValueError> parse_remapping(std::string_view text)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        return fail(CliValueError{CliValueError::Kind::RemapSyntax, {}});
    }
    // Both halves are trimmed, so "A : Space" is accepted; the trimmed text keeps its capitals for
    // the error message.
    const std::string_view button_text = trim_white_space(text.substr(0, colon));
    const std::optional<PlaydiaButton> button = button_from_name(ascii_lower(button_text), true);
    if (!button) {
        return fail(CliValueError{CliValueError::Kind::UnknownButton, std::string(button_text)});
    }
    const std::string_view key_text = trim_white_space(text.substr(colon + 1));
    const std::string key_name = ascii_lower(key_text);
    // Checked before the lookup, so that Escape gets its own message whatever host_key_from_name
    // makes of it.
    if (key_name == "esc" || key_name == "escape") {
        return fail(CliValueError{CliValueError::Kind::EscapeReserved, {}});
    }
    const std::optional<HostKey> key = host_key_from_name(key_name);
    if (!key) {
        return fail(CliValueError{CliValueError::Kind::UnknownKey, std::string(key_text)});
    }
    return Remapping{*button, *key};
}

namespace {

// A host frame and what follows it: FRAME:REST, split at the first colon.
struct FrameAnd {
    std::uint32_t frame = 0;
    // A view into the caller's text, valid only as long as that text is.
    std::string_view rest;
};

// `no_colon` lets each option report its own syntax error while sharing the frame check.
Result<FrameAnd, CliValueError> split_frame(std::string_view text, CliValueError::Kind no_colon)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        return fail(CliValueError{no_colon, {}});
    }
    // The 32-bit maximum keeps the narrowing cast below lossless: 4294967295 is accepted,
    // 4294967296 is a BadFrame. Nothing is trimmed, so "10 :a" is a BadFrame too.
    const std::optional<std::uint64_t> frame =
        parse_decimal(text.substr(0, colon), std::numeric_limits<std::uint32_t>::max());
    if (!frame) {
        return fail(CliValueError{CliValueError::Kind::BadFrame, {}});
    }
    return FrameAnd{static_cast<std::uint32_t>(*frame), text.substr(colon + 1)};
}

} // namespace

Result<PressAt, CliValueError> parse_press_at(std::string_view text)
{
    const auto split = split_frame(text, CliValueError::Kind::PressAtSyntax);
    if (!split) {
        return fail(split.error());
    }
    // Case is ignored but spaces are not: "10:A" works, "10: a" is refused.
    const std::optional<PlaydiaButton> button = button_from_name(ascii_lower(split->rest), false);
    if (!button) {
        return fail(CliValueError{CliValueError::Kind::BadPressButton, {}});
    }
    return PressAt{split->frame, ButtonSet::only(*button)};
}

Result<SaveStateAt, CliValueError> parse_save_state(std::string_view text)
{
    const auto split = split_frame(text, CliValueError::Kind::SaveStateSyntax);
    if (!split) {
        return fail(split.error());
    }
    // Further colons belong to the path: "5:a:b" gives frame 5 and path "a:b".
    if (split->rest.empty()) {
        return fail(CliValueError{CliValueError::Kind::EmptyPath, {}});
    }
    return SaveStateAt{split->frame, path_from_utf8(split->rest)};
}

} // namespace marvex
