// libFuzzer entry: CUE sheet parsing and the UTF-8 helpers it stands on, over arbitrary bytes.
#include "core/common/utf8_text.hpp"
#include "core/content/cue_sheet.hpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace marvex;
    const std::span<const std::uint8_t> bytes(data, size);
    const std::string lossy = decode_utf8_lossy(bytes);
    const auto error = find_utf8_error(bytes);
    const std::span<const std::uint8_t> lossy_bytes(reinterpret_cast<const std::uint8_t*>(lossy.data()), lossy.size());
    // Lenient decoding always yields valid text, and leaves valid text unchanged.
    if (find_utf8_error(lossy_bytes) ||
        (!error && lossy != std::string_view(reinterpret_cast<const char*>(data), size))) {
        std::abort();
    }
    if (error && (error->valid_up_to >= size || find_utf8_error(bytes.first(error->valid_up_to)))) {
        std::abort();
    }
    // The parser sees raw bytes (as a crafted caller might pass) and the decoded text (as the loader does).
    for (const std::string_view text :
         {std::string_view(reinterpret_cast<const char*>(data), size), std::string_view(lossy)}) {
        auto entries = parse_cue_sheet(text);
        if (entries) {
            for (const CueEntry& entry : *entries) {
                if (entry.file.empty() || entry.file.size() > text.size()) {
                    std::abort();
                }
            }
        } else if (entries.error().kind() != ContentError::Kind::Cue) {
            std::abort();
        }
    }
    return 0;
}
