// The author tool's input parsers on arbitrary bytes: disc script JSON, WAV, pictures (by content:
// JPEG with its EXIF, PNG, PPM/PGM) and EXIF orientation on its own. The first byte picks the
// parser; the rest is the input. A picture that reads is also fitted, to check the scaler's bounds.
#include "author/audio/wav.hpp"
#include "author/image/exif_orientation.hpp"
#include "author/image/fit.hpp"
#include "author/image/image_io.hpp"
#include "author/script/disc_script.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::vector<std::uint8_t> rest(data + 1, data + size);
    switch (data[0] % 4) {
    case 0: {
        const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
        // No base folder that exists: file lookups fail cleanly.
        (void)marvex::author::parse_disc_script(text, "fuzz.json", "/nonexistent-fuzz-dir");
        break;
    }
    case 1:
        (void)marvex::author::parse_wav(rest);
        break;
    case 2:
        if (auto image = marvex::author::decode_image(rest); image && image->rgb.size() < 4'000'000) {
            const auto mode = static_cast<marvex::author::FitMode>((data[0] >> 2) % 3);
            (void)marvex::author::fit_to_picture(*image, {mode, {}});
        }
        break;
    default:
        (void)marvex::author::exif_orientation(rest);
        break;
    }
    return 0;
}
