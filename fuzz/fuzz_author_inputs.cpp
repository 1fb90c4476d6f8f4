// The author tool's input parsers on arbitrary bytes: disc script JSON, WAV and PPM. The first
// byte picks the parser; the rest is the input.
#include "author/audio/wav.hpp"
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
    switch (data[0] % 3) {
    case 0: {
        const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
        // No base folder that exists: file lookups fail cleanly.
        (void)marvex::author::parse_disc_script(text, "fuzz.json", "/nonexistent-fuzz-dir");
        break;
    }
    case 1:
        (void)marvex::author::parse_wav(rest);
        break;
    default:
        (void)marvex::author::parse_ppm(rest);
        break;
    }
    return 0;
}
