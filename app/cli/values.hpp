#pragma once
// The parsers of the option values that have a structure: BUTTON:KEY, FRAME:BUTTON, FRAME:PATH.
#include "app/cli/options.hpp"
#include "core/common/result.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace marvex {

// Why a `--remap` or `--press-at` value was refused.
struct CliValueError {
    enum class Kind : std::uint8_t {
        RemapSyntax,     // no colon in a --remap value
        UnknownButton,   // `text` is the button as given (trimmed)
        EscapeReserved,  // the key is Escape
        UnknownKey,      // `text` is the key as given (trimmed)
        PressAtSyntax,   // no colon in a --press-at value
        BadFrame,        // the frame is not a decimal number of at most 32 bits
        BadPressButton,  // not a button that --press-at can press
        SaveStateSyntax, // no colon in a --save-state value
        EmptyPath,       // nothing after the colon of a --save-state value
    };
    Kind kind;
    std::string text;

    // The text that the parser shows for the option, e.g. "unknown key 'f13'".
    std::string to_string() const;
};

// The value parsers.
Result<Remapping, CliValueError> parse_remapping(std::string_view text);
Result<PressAt, CliValueError> parse_press_at(std::string_view text);
// FRAME:PATH, split at the first colon (the path may hold more of them).
Result<SaveStateAt, CliValueError> parse_save_state(std::string_view text);

} // namespace marvex
