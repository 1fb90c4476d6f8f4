#pragma once
#include <cstdint>
#include <string>

namespace marvex {

// The one error type of the disc-content subsystem. Each variant has a fixed display text
// (`to_string`); `debug_string` shows the variant name and what it carries.
class ContentError {
public:
    enum class Kind : std::uint8_t {
        Io,
        Empty,
        BadDiscSize,
        Cue,
        MissingBin,
        Zip,
        MissingZipEntry,
        NoDiscInZip,
        Chd,
    };

    static ContentError io(std::string message);
    static ContentError empty();
    static ContentError bad_disc_size(std::uint64_t length);
    static ContentError cue(std::string text);
    static ContentError missing_bin(std::string path);
    static ContentError zip(std::string text);
    static ContentError missing_zip_entry(std::string text);
    static ContentError no_disc_in_zip();
    static ContentError chd(std::string text);

    Kind kind() const { return m_kind; }
    // The carried text (Io message, Cue/Zip/MissingBin/MissingZipEntry/Chd text); empty otherwise.
    const std::string& text() const { return m_text; }
    // The carried length of BadDiscSize; 0 otherwise.
    std::uint64_t length() const { return m_length; }

    // "io: {}", "empty content", "unsupported disc size {}", "cue parse: {}",
    // "missing bin for cue track: {}", "zip: {}", "missing zip entry for cue track: {}",
    // "no disc image in zip", "chd: {}".
    std::string to_string() const;
    // Variant name and payload, e.g. `BadDiscSize(2353)`.
    std::string debug_string() const;

private:
    ContentError(Kind kind, std::string text, std::uint64_t length)
        : m_kind(kind), m_text(std::move(text)), m_length(length)
    {
    }

    Kind m_kind;
    std::string m_text;
    std::uint64_t m_length;
};

} // namespace marvex
