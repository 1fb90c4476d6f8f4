/*
 * Parses the text of a CUE sheet into one entry per FILE statement. parse_cue_sheet goes through
 * the lines once, keeping the current FILE in a pending entry to which the TRACK and INDEX lines
 * after it are added. The next FILE, or the end of the text, moves that entry to the result, so
 * entries keep the sheet's order. An empty file name or a bad TRACK number stops the walk and
 * fails the whole sheet, while lines of other kinds are skipped.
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

// A TRACK statement's mode word.
TrackMode track_mode_of(std::string_view word)
{
    const std::string upper = ascii_upper(word);
    // Compares with the words cue_mode_word prints, so reading and reporting cannot drift apart.
    // Unknown is left out of the list because its word is empty.
    for (const TrackMode mode : {TrackMode::Audio, TrackMode::Mode1, TrackMode::Mode2}) {
        if (upper == cue_mode_word(mode)) {
            return mode;
        }
    }
    return TrackMode::Unknown;
}

// An INDEX 01 statement's position "MM:SS:FF" as a sector count (75 sectors a second); none for
// another index, or for a position that is not three decimal numbers with seconds below 60 and
// frames below 75.
std::optional<std::uint32_t> index01_of(std::string_view line)
{
    const std::optional<std::uint64_t> index = parse_decimal(nth_word(line, 1).value_or(""), 99);
    const std::string_view time = nth_word(line, 2).value_or("");
    const std::size_t first = time.find(':');
    // Without a first colon the second search is skipped and npos carried over, so the test below
    // needs to look at only one of the two.
    const std::size_t second = first == std::string_view::npos ? first : time.find(':', first + 1);
    // An index that failed to parse is an empty optional, which also compares unequal to 1.
    if (index != 1 || second == std::string_view::npos) {
        return std::nullopt;
    }
    // At most 9999 minutes: 9999 x 4500 + 59 x 75 + 74 stays far below 2^32.
    const auto minutes = parse_decimal(time.substr(0, first), 9999);
    const auto seconds = parse_decimal(time.substr(first + 1, second - first - 1), 59);
    const auto frames = parse_decimal(time.substr(second + 1), 74);
    if (!minutes || !seconds || !frames) {
        return std::nullopt;
    }
    // "00:02:00" gives (0 x 60 + 2) x 75 + 0 = 150 sectors.
    return static_cast<std::uint32_t>((*minutes * 60 + *seconds) * 75 + *frames);
}

// The FILE operand: a quoted name up to the next quote (or the end), else the first word.
std::string_view file_name_of(std::string_view operand)
{
    if (!operand.empty() && operand.front() == '"') {
        const std::string_view rest = operand.substr(1);
        // A missing closing quote makes find return npos, and substr then keeps the rest. For
        // "Game 1.bin" BINARY in the sheet, the name ends at the second quote and BINARY is
        // ignored.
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
        // The callback returns false to stop the walk early.
        if (!fn(line)) {
            return;
        }
        // Text that ends in LF leaves nothing here, so no extra empty line is reported.
        text = lf == std::string_view::npos ? std::string_view{} : text.substr(lf + 1);
    }
}

} // namespace

std::string_view cue_mode_word(TrackMode mode)
{
    switch (mode) {
    case TrackMode::Audio:
        return "AUDIO";
    case TrackMode::Mode1:
        return "MODE1/2352";
    case TrackMode::Mode2:
        return "MODE2/2352";
    case TrackMode::Unknown:
        break;
    }
    return {};
}

Result<std::vector<CueEntry>, ContentError> parse_cue_sheet(std::string_view text)
{
    std::vector<CueEntry> entries;
    // The FILE entry still being filled; empty until the first FILE statement.
    std::optional<CueEntry> pending;
    // The callback can only say whether to go on, so it leaves its error here for the code after
    // the walk.
    std::optional<ContentError> error;

    for_each_line(text, [&](std::string_view raw_line) {
        const std::string_view line = trim_white_space(raw_line);
        if (line.empty() || line.starts_with("//") || line.size() < 5) {
            return true;
        }
        // Upper case serves only to recognise the statement. Names are cut from the original line,
        // which keeps their case.
        const std::string upper = ascii_upper(line);
        if (upper.starts_with("FILE ")) {
            if (pending) {
                entries.push_back(std::move(*pending));
            }
            // Skips the five characters of "FILE ".
            const std::string_view name = file_name_of(trim_white_space(line.substr(5)));
            if (name.empty()) {
                error = ContentError::cue("empty FILE name");
                return false;
            }
            pending = CueEntry{std::string(name), 0, {}};
        } else if (line.size() > 5 && upper.starts_with("TRACK ")) {
            // The number is checked even before any FILE: a bad one fails the sheet, while a good
            // one without a FILE is dropped.
            const std::optional<std::uint8_t> number = parse_track_number(nth_word(line, 1).value_or(""));
            if (!number) {
                error = ContentError::cue(fmt::format("bad TRACK: {}", line));
                return false;
            }
            if (pending) {
                // Overwritten by each TRACK, so the last one's number stays.
                pending->number = *number;
                pending->tracks.push_back(CueTrack{*number, track_mode_of(nth_word(line, 2).value_or("")), {}});
            }
        } else if (upper.starts_with("INDEX ") && pending && !pending->tracks.empty()) {
            std::optional<std::uint32_t>& index01 = pending->tracks.back().index01;
            // Only the first readable INDEX 01 counts. INDEX 00 yields none and leaves the place
            // open for the INDEX 01 after it.
            if (!index01) {
                index01 = index01_of(line);
            }
        }
        return true;
    });

    if (error) {
        return fail(std::move(*error));
    }
    // No further FILE statement follows to move the last entry, so it is added here. A sheet
    // without FILE gives an empty list, not an error.
    if (pending) {
        entries.push_back(std::move(*pending));
    }
    return entries;
}

} // namespace marvex
