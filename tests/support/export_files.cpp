/*
 * Reads exported files back by fixed layout: sample values from behind the WAV header, and a
 * picture count from the Y4M file's size alone, without looking at its contents.
 */
#include "tests/support/export_files.hpp"

#include "tests/support/temp_dir.hpp"

#include <string_view>

namespace marvex::test {

std::vector<std::int16_t> read_wav_values(const std::filesystem::path& path)
{
    const auto bytes = read_file(path);
    std::vector<std::int16_t> values;
    for (std::size_t at = 44; at + 1 < bytes.size(); at += 2) {
        // Low byte first: 0x34 0x12 gives 0x1234, and 0xFF 0xFF gives -1.
        values.push_back(static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8));
    }
    return values;
}

std::optional<std::uint64_t> y4m_picture_count(const std::filesystem::path& path)
{
    constexpr std::string_view kHeader = "YUV4MPEG2 W248 H216 F30:1 Ip A36:31 C444 XCOLORRANGE=FULL\n";
    constexpr std::uint64_t kPicture = 6 + 3 * 248 * 216; // "FRAME\n" and three planes
    std::error_code ec;
    const std::uint64_t size = std::filesystem::file_size(path, ec);
    // The size is compared first because the unsigned subtraction would wrap; a header alone
    // counts as 0 pictures.
    if (ec || size < kHeader.size() || (size - kHeader.size()) % kPicture != 0) {
        return std::nullopt;
    }
    return (size - kHeader.size()) / kPicture;
}

} // namespace marvex::test
