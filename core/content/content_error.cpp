/*
 * Builds the errors of disc loading and turns them into text. Each factory fixes the kind and
 * fills at most one payload, a text or a length, leaving the other empty or 0. The two text
 * methods then switch on the kind to choose the wording and the payload to show: to_string for a
 * readable message, debug_string for the variant's name with its text quoted and escaped.
 */
#include "core/content/content_error.hpp"

#include <fmt/format.h>

namespace marvex {

ContentError ContentError::io(std::string message)
{
    return ContentError(Kind::Io, std::move(message), 0);
}

ContentError ContentError::empty()
{
    return ContentError(Kind::Empty, {}, 0);
}

ContentError ContentError::bad_disc_size(std::uint64_t length)
{
    return ContentError(Kind::BadDiscSize, {}, length);
}

ContentError ContentError::cue(std::string text)
{
    return ContentError(Kind::Cue, std::move(text), 0);
}

ContentError ContentError::missing_bin(std::string path)
{
    return ContentError(Kind::MissingBin, std::move(path), 0);
}

ContentError ContentError::zip(std::string text)
{
    return ContentError(Kind::Zip, std::move(text), 0);
}

ContentError ContentError::missing_zip_entry(std::string text)
{
    return ContentError(Kind::MissingZipEntry, std::move(text), 0);
}

ContentError ContentError::no_disc_in_zip()
{
    return ContentError(Kind::NoDiscInZip, {}, 0);
}

ContentError ContentError::chd(std::string text)
{
    // The text comes without a "chd: " prefix, which to_string adds; a caller that wrote it too
    // would show it twice.
    return ContentError(Kind::Chd, std::move(text), 0);
}

std::string ContentError::to_string() const
{
    // There is no default case, so compilers that warn about unhandled enumerators can point out a
    // new Kind missing here. The return after the switch covers a value outside the enum.
    switch (m_kind) {
    case Kind::Io:
        return fmt::format("io: {}", m_text);
    case Kind::Empty:
        return "empty content";
    case Kind::BadDiscSize:
        return fmt::format("unsupported disc size {}", m_length);
    case Kind::Cue:
        return fmt::format("cue parse: {}", m_text);
    case Kind::MissingBin:
        return fmt::format("missing bin for cue track: {}", m_text);
    case Kind::Zip:
        return fmt::format("zip: {}", m_text);
    case Kind::MissingZipEntry:
        return fmt::format("missing zip entry for cue track: {}", m_text);
    case Kind::NoDiscInZip:
        return "no disc image in zip";
    case Kind::Chd:
        return fmt::format("chd: {}", m_text);
    }
    return {};
}

namespace {

// The carried text in double quotes, with quotes, backslashes and control characters escaped.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        // Plain char may be signed: a UTF-8 byte such as 0xC3 would then be negative and pass the
        // "< 0x20" test as a control character. As unsigned it is 195 and is copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += fmt::format("\\u{{{:x}}}", byte);
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

} // namespace

std::string ContentError::debug_string() const
{
    // A new Kind needs a case here as well as in to_string.
    switch (m_kind) {
    case Kind::Io:
        return "Io(" + quoted(m_text) + ")";
    case Kind::Empty:
        return "Empty";
    case Kind::BadDiscSize:
        return fmt::format("BadDiscSize({})", m_length);
    case Kind::Cue:
        return "Cue(" + quoted(m_text) + ")";
    case Kind::MissingBin:
        return "MissingBin(" + quoted(m_text) + ")";
    case Kind::Zip:
        return "Zip(" + quoted(m_text) + ")";
    case Kind::MissingZipEntry:
        return "MissingZipEntry(" + quoted(m_text) + ")";
    case Kind::NoDiscInZip:
        return "NoDiscInZip";
    case Kind::Chd:
        return "Chd(" + quoted(m_text) + ")";
    }
    return {};
}

} // namespace marvex
