/*
 * Wraps zlib, liblzma and zstd behind calls that succeed only when the output is filled
 * completely. The decoders live in one State, are reused from call to call and are freed together
 * with it. As the calls change that state, one object must not be used by two threads at once.
 */
#include "core/content/chd/chd_streams.hpp"

#include <fmt/format.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <climits>

namespace marvex::chd {

struct StreamDecoders::State {
    z_stream zlib{};
    bool zlib_ready = false;
    lzma_stream lzma = LZMA_STREAM_INIT;
    ZSTD_DCtx* zstd = nullptr;

    // inflateEnd is called only after a successful start. The other two need no flag: lzma_end
    // accepts a stream that was merely initialised, and ZSTD_freeDCtx accepts null.
    ~State()
    {
        if (zlib_ready) {
            inflateEnd(&zlib);
        }
        lzma_end(&lzma);
        ZSTD_freeDCtx(zstd);
    }
};

StreamDecoders::StreamDecoders() : m_state(std::make_unique<State>()) {}
// Defined here because unique_ptr needs the complete State to delete it.
StreamDecoders::~StreamDecoders() = default;

Result<void, std::string> StreamDecoders::inflate(std::span<const std::uint8_t> in, std::span<std::uint8_t> out)
{
    z_stream& z = m_state->zlib;
    if (!m_state->zlib_ready) {
        // Negative window bits select raw deflate; the largest window reads data made with any
        // smaller one.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
            return fail(std::string("deflate: cannot start the decoder"));
        }
        m_state->zlib_ready = true;
    } else if (inflateReset(&z) != Z_OK) {
        return fail(std::string("deflate: cannot reset the decoder"));
    }
    // zlib counts in uInt, so the casts below would cut a larger size short.
    if (in.size() > UINT_MAX || out.size() > UINT_MAX) {
        return fail(std::string("deflate: too large"));
    }
    z.next_in = const_cast<Bytef*>(in.data()); // zlib's interface is not const; it only reads
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int status = ::inflate(&z, Z_FINISH);
    // A stream whose end was not reached may give Z_BUF_ERROR or Z_OK although the output is full,
    // so `avail_out` decides.
    if ((status != Z_STREAM_END && status != Z_BUF_ERROR && status != Z_OK) || z.avail_out != 0) {
        return fail(fmt::format("deflate: {}", z.msg != nullptr ? z.msg : "the data ends early"));
    }
    return {};
}

Result<void, std::string> StreamDecoders::unlzma(std::span<const std::uint8_t> in, std::span<std::uint8_t> out)
{
    lzma_options_lzma options{};
    // The preset fills in the fields not set below. Raw data carries no properties of its own, so
    // lc, lp and pb must be given here.
    lzma_lzma_preset(&options, 0);
    options.lc = 3;
    options.lp = 0;
    options.pb = 2;
    // The dictionary needs to hold only what one call decodes.
    options.dict_size = std::max<std::uint32_t>(LZMA_DICT_SIZE_MIN, static_cast<std::uint32_t>(out.size()));
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream& stream = m_state->lzma;
    // Starting again on the same stream lets liblzma reuse its memory.
    if (lzma_raw_decoder(&stream, filters) != LZMA_OK) {
        return fail(std::string("lzma: cannot start the decoder"));
    }
    stream.next_in = in.data();
    stream.avail_in = in.size();
    stream.next_out = out.data();
    stream.avail_out = out.size();
    // No end marker: the data ends when the output is full.
    const lzma_ret status = lzma_code(&stream, LZMA_RUN);
    if ((status != LZMA_OK && status != LZMA_STREAM_END) || stream.avail_out != 0) {
        return fail(status == LZMA_DATA_ERROR ? std::string("lzma: the data is damaged")
                                              : std::string("lzma: the data ends early"));
    }
    return {};
}

Result<void, std::string> StreamDecoders::unzstd(std::span<const std::uint8_t> in, std::span<std::uint8_t> out)
{
    if (m_state->zstd == nullptr) {
        m_state->zstd = ZSTD_createDCtx();
        if (m_state->zstd == nullptr) {
            return fail(std::string("zstd: cannot start the decoder"));
        }
    }
    const std::size_t got = ZSTD_decompressDCtx(m_state->zstd, out.data(), out.size(), in.data(), in.size());
    if (ZSTD_isError(got) != 0) {
        return fail(fmt::format("zstd: {}", ZSTD_getErrorName(got)));
    }
    // Less output than asked for is no error to zstd, so it is caught here.
    if (got != out.size()) {
        return fail(std::string("zstd: the data ends early"));
    }
    return {};
}

} // namespace marvex::chd
