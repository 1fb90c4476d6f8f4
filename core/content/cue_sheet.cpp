/*
 * Turns the text of a sheet into file names, each paired with a track number. parse_cue_sheet
 * walks the lines and holds the latest FILE in `pending`; a TRACK line only updates that entry,
 * and the next FILE or the end of the text moves it to the result. The line callback stops the
 * walk by returning false once it has stored a reason in `error`, so one bad statement fails the
 * whole sheet.
 */
#include "core/content/cue_sheet.hpp"

#include "core/common/ascii_text.hpp"
#include "core/common/utf8_text.hpp"

#include <fmt/format.h>

#include <optional>

namespace marvex {

namespace {

// An unsigned 8-bit decimal number: one optional '+', then ASCII digits only, 0..255.
std::optional<std::uint8_t> parse_track_number(std::string_view word)
{
    const auto value = parse_decimal(word, 255);
    return value ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*value)) : std::nullopt;
}

// The FILE operand: a quoted name up to the next quote (or the end), else the first word.
std::string_view file_name_of(std::string_view operand)
{
    if (!operand.empty() && operand.front() == '"') {
        const std::string_view rest = operand.substr(1);
        return rest.substr(0, rest.find('"'));
    }
    return operand.substr(0, first_word_length(operand));
}

// Splits at LF; a CR directly before the LF goes with it.
template <class LineFn> void for_each_line(std::string_view text, LineFn&& fn)
{
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!fn(line)) {
            return;
        }
        // After the last LF nothing is left and the loop ends, so "a\nb\n" gives two lines, not
        // three.
        text = lf == std::string_view::npos ? std::string_view{} : text.substr(lf + 1);
    }
}

} // namespace

Result<std::vector<CueEntry>, ContentError> parse_cue_sheet(std::string_view text)
{
    std::vector<CueEntry> entries;
    std::optional<CueEntry> pending;
    std::optional<ContentError> error;

    for_each_line(text, [&](std::string_view raw_line) {
        const std::string_view line = trim_white_space(raw_line);
        // The length test also keeps substr(5) below within the line.
        if (line.empty() || line.starts_with("//") || line.size() < 5) {
            return true;
        }
        // Only the keyword is matched in upper case; the file name is cut from `line` and keeps
        // its case.
        const std::string upper = ascii_upper(line);
        if (upper.starts_with("FILE ")) {
            if (pending) {
                entries.push_back(std::move(*pending));
            }
            const std::string_view name = file_name_of(trim_white_space(line.substr(5)));
            // `FILE ""` ends up here: the closing quote comes at once and leaves nothing between
            // the two.
            if (name.empty()) {
                error = ContentError::cue("empty FILE name");
                return false;
            }
            pending = CueEntry{std::string(name), 0};
        } else if (line.size() > 5 && upper.starts_with("TRACK ")) {
            // The number is checked even before the first FILE: "TRACK 256" fails there too, while
            // a valid number has no entry to go to and is dropped.
            const std::optional<std::uint8_t> number = parse_track_number(nth_word(line, 1).value_or(""));
            if (!number) {
                error = ContentError::cue(fmt::format("bad TRACK: {}", line));
                return false;
            }
            if (pending) {
                pending->number = *number;
            }
        }
        return true;
    });

    if (error) {
        return fail(std::move(*error));
    }
    if (pending) {
        entries.push_back(std::move(*pending));
    }
    return entries;
}

} // namespace marvex
