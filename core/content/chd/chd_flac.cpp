/*
 * Decodes bare FLAC frames with libFLAC by placing a stream header made here in front of them.
 * `decode` resets a `State` that the callbacks share: `read_bytes` serves header and input as one
 * stream, `write_samples` turns samples into bytes, and either a refused frame or a reported error
 * sets `failed`, which ends the loop. The decoder's final position, less the header, tells the
 * caller where the frames end. The libFLAC object is created on first use and kept; each run
 * initialises it and finishes it again.
 */
#include "core/content/chd/chd_flac.hpp"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace marvex::chd {
namespace {

constexpr std::uint32_t kSampleRate = 44100;
constexpr std::uint32_t kChannels = 2;
constexpr std::uint32_t kBitsPerSample = 16;
// "fLaC", one last metadata block (STREAMINFO, 34 bytes), then the frames. The decoder reads the
// stream's format from it, which the frames alone may leave to it.
constexpr std::size_t kStreamHeaderBytes = 4 + 4 + 34;

// Writes `count` bits of `value` at bit `bit` of `out`, most significant first.
void put_bits(std::uint8_t* out, std::size_t& bit, std::uint64_t value, unsigned count)
{
    // Only one bits are written, so the target has to be zero beforehand; `bit` moves on for zero
    // bits too. The value 34 in 24 bits from bit 40 ends up as 0x22 in byte 7.
    for (unsigned i = count; i > 0; --i) {
        if ((value >> (i - 1)) & 1) {
            out[bit / 8] = static_cast<std::uint8_t>(out[bit / 8] | (0x80 >> (bit % 8)));
        }
        ++bit;
    }
}

std::array<std::uint8_t, kStreamHeaderBytes> stream_header(std::uint32_t block_size)
{
    // The bytes not named here are zero, which `put_bits` relies on and which leaves the unknown
    // fields at the end ready.
    std::array<std::uint8_t, kStreamHeaderBytes> header{'f', 'L', 'a', 'C'};
    std::size_t bit = 32;
    put_bits(header.data(), bit, 1, 1); // the last metadata block
    put_bits(header.data(), bit, 0, 7); // STREAMINFO
    put_bits(header.data(), bit, 34, 24);
    put_bits(header.data(), bit, block_size, 16); // smallest block
    put_bits(header.data(), bit, block_size, 16); // largest block
    put_bits(header.data(), bit, 0, 24);          // frame sizes unknown
    put_bits(header.data(), bit, 0, 24);
    put_bits(header.data(), bit, kSampleRate, 20);
    // Channels and sample width are stored less one: 2 as 1, 16 as 15. With them the fields reach
    // bit 172, and the 36 + 128 zero bits after them complete the 336 bits of the 42 bytes.
    put_bits(header.data(), bit, kChannels - 1, 3);
    put_bits(header.data(), bit, kBitsPerSample - 1, 5);
    // The sample count (36 bits) and the MD5 signature (128 bits) stay zero: unknown.
    return header;
}

} // namespace

// What the callbacks know of a run. `in` and `out` are borrowed from the caller of `decode` and
// mean nothing after it returns; `decoder` is owned.
struct FlacFrames::State {
    FLAC__StreamDecoder* decoder = nullptr;
    std::array<std::uint8_t, kStreamHeaderBytes> header{};
    std::span<const std::uint8_t> in;
    std::size_t position = 0; // in the stream: the header, then `in`
    std::span<std::uint8_t> out;
    std::size_t filled = 0;
    bool failed = false;

    ~State()
    {
        if (decoder != nullptr) {
            FLAC__stream_decoder_delete(decoder);
        }
    }
};

namespace {

using State = FlacFrames::State;

FLAC__StreamDecoderReadStatus read_bytes(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data)
{
    auto& state = *static_cast<State*>(data);
    const std::size_t total = kStreamHeaderBytes + state.in.size();
    // `position` never passes `total`, because each count is cut to what is left, so the
    // subtraction cannot wrap. A request for 8 bytes at position 40 gets the header's last 2 bytes
    // and then the first 6 of `in`.
    std::size_t count = std::min(*bytes, total - state.position);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = state.position + i;
        buffer[i] = at < kStreamHeaderBytes ? state.header[at] : state.in[at - kStreamHeaderBytes];
    }
    state.position += count;
    *bytes = count;
    return count == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

// libFLAC needs this callback to work out its decode position: it takes the bytes handed over so
// far and subtracts those it has buffered but not yet used.
FLAC__StreamDecoderTellStatus tell(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data)
{
    *offset = static_cast<const State*>(data)->position;
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderWriteStatus write_samples(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                             const FLAC__int32* const channels[], void* data)
{
    auto& state = *static_cast<State*>(data);
    const std::size_t bytes = std::size_t{frame->header.blocksize} * 4;
    // Checked before anything is written: the loop below reads exactly two channels, and a block
    // larger than the room left would run past `out`.
    if (frame->header.channels != kChannels || frame->header.bits_per_sample != kBitsPerSample ||
        bytes > state.out.size() - state.filled) {
        state.failed = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    std::uint8_t* out = state.out.data() + state.filled;
    for (std::uint32_t i = 0; i < frame->header.blocksize; ++i) {
        for (std::uint32_t channel = 0; channel < kChannels; ++channel) {
            // The cast keeps the low 16 bits in two's complement: -2 becomes 0xFFFE, written as FF
            // FE.
            const auto sample = static_cast<std::uint16_t>(channels[channel][i]);
            *out++ = static_cast<std::uint8_t>(sample >> 8);
            *out++ = static_cast<std::uint8_t>(sample);
        }
    }
    state.filled += bytes;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// libFLAC would look for the next frame and carry on after an error; the flag makes any error
// final.
void note_error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data)
{
    static_cast<State*>(data)->failed = true;
}

} // namespace

FlacFrames::FlacFrames() : m_state(std::make_unique<State>()) {}
// Defined here because `unique_ptr` needs the complete `State` to delete it.
FlacFrames::~FlacFrames() = default;

Result<std::size_t, std::string> FlacFrames::decode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                                    std::uint32_t block_size)
{
    State& state = *m_state;
    // If creation fails the pointer stays null, so a later call tries again.
    if (state.decoder == nullptr && (state.decoder = FLAC__stream_decoder_new()) == nullptr) {
        return fail(std::string("flac: cannot start the decoder"));
    }
    state.header = stream_header(block_size);
    state.in = in;
    state.position = 0;
    state.out = out;
    state.filled = 0;
    state.failed = false;
    // The null callbacks are seek, length, end-of-file and metadata; the stream is read once from
    // front to back.
    if (FLAC__stream_decoder_init_stream(state.decoder, read_bytes, nullptr, tell, nullptr, nullptr, write_samples,
                                         nullptr, note_error, &state) != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
        return fail(std::string("flac: cannot start the decoder"));
    }
    // Each call decodes the header or one frame; a frame holds at least one sample.
    while (state.filled < out.size() && !state.failed &&
           FLAC__stream_decoder_get_state(state.decoder) < FLAC__STREAM_DECODER_END_OF_STREAM) {
        // The reason for stopping is not needed here: a short result is caught by comparing
        // `filled` with the size of `out`.
        if (!FLAC__stream_decoder_process_single(state.decoder)) {
            break;
        }
    }
    FLAC__uint64 position = 0;
    // Has to be asked before `finish`, which resets the decoder. `finish` then runs on failure
    // too, so that the next call can initialise the decoder again.
    const bool placed = FLAC__stream_decoder_get_decode_position(state.decoder, &position);
    FLAC__stream_decoder_finish(state.decoder);
    // The last test keeps the subtraction below from wrapping; a position of 5042 means that 5000
    // bytes of `in` were taken.
    if (state.failed || state.filled != out.size() || !placed || position < kStreamHeaderBytes) {
        return fail(std::string("flac: the data is damaged or ends early"));
    }
    return static_cast<std::size_t>(position - kStreamHeaderBytes);
}

} // namespace marvex::chd
