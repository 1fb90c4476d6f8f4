/*
 * Turns the player's state into a block of bytes and back: a header, a payload of little-endian
 * fields and a CRC-32 over both. Writing appends the parts in a fixed order, then fills in the
 * payload length and adds the checksum. Reading first checks the envelope, then the disc, then the
 * payload field by field, and returns a state only if every byte was accounted for. The payload
 * has no field tags, so each write function and its read counterpart must list the same fields in
 * the same order.
 */
#include "core/player/snapshot/snapshot_format.hpp"

#include "core/common/byte_order.hpp"
#include "core/common/crc32.hpp"
#include "core/common/version.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>
#include <tuple>

namespace marvex {
namespace {

constexpr std::array<std::uint8_t, 8> kMagic{'M', 'A', 'R', 'V', 'E', 'X', 'S', 'S'};
// The header holds the magic at 0, the format at 8, the disc's kind, sector count and sample CRC
// at 12, 16 and 20, the payload length at 24 and the writer's version from 28 on.
constexpr std::size_t kVersionOffset = 8;
constexpr std::size_t kPayloadLengthOffset = 24;
constexpr std::size_t kWriterOffset = 28;
// In format 1 the payload begins where later formats keep the writer's version.
constexpr std::size_t kFormat1HeaderBytes = 28;
// Format 1 did not record its writer; marvex 0.2.0 is the one release that wrote it.
constexpr std::string_view kFormat1Writer = "0.2.0";
constexpr std::size_t kFrameBufferBytes = kPicturePixels * 3; // R, G, B per pixel

// Whether every byte is zero, a word at a time: frontends pass a padded buffer on every frame of
// run-ahead, most of it padding.
bool all_zero(std::span<const std::uint8_t> bytes)
{
    // Every bit seen is gathered by OR, so one test at the end is enough. A 20-byte span takes two
    // words and then four single bytes.
    std::uint64_t any = 0;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word = 0;
        // Copying the word avoids any demand on the alignment of the span.
        std::memcpy(&word, bytes.data() + i, sizeof(word));
        any |= word;
    }
    for (; i < bytes.size(); ++i) {
        any |= bytes[i];
    }
    return any == 0;
}

// Appends little-endian fields to a byte vector.
class Writer {
public:
    // The vector is borrowed and must outlive the writer.
    explicit Writer(std::vector<std::uint8_t>& out) : m_out(out) {}

    void u8(std::uint8_t value) { m_out.push_back(value); }
    void flag(bool value) { u8(value ? 1 : 0); }
    void u32(std::uint32_t value) { append_le(m_out, value, 4); }
    void u64(std::uint64_t value) { append_le(m_out, value, 8); }
    // The cast keeps the bit pattern, so -1 is stored as FF FF FF FF.
    void i32(std::int32_t value) { u32(static_cast<std::uint32_t>(value)); }
    void bytes(std::span<const std::uint8_t> data) { m_out.insert(m_out.end(), data.begin(), data.end()); }
    // `count` more bytes at the end, for the caller to fill.
    std::uint8_t* grow(std::size_t count)
    {
        // The pointer is good until the next append, which may move the vector's storage.
        m_out.resize(m_out.size() + count);
        return m_out.data() + m_out.size() - count;
    }
    void buttons(const ButtonSet& set)
    {
        std::uint8_t mask = 0;
        for (std::size_t i = 0; i < kButtonCount; ++i) {
            // Button i takes bit i, so buttons 0 and 3 give 9. One byte holds them, which limits
            // `kButtonCount` to 8.
            mask |= static_cast<std::uint8_t>(set.held[i] ? 1u << i : 0u);
        }
        u8(mask);
    }
    void destination(const Destination& d)
    {
        // The address is written even when the destination is not valid, so that a destination has
        // a fixed size.
        flag(d.valid);
        u32(d.lba);
    }

private:
    std::vector<std::uint8_t>& m_out;
};

// Takes little-endian fields from the payload; the first field that does not fit or is out of
// range sets the error, and every later read returns zeros.
class Reader {
public:
    // The bytes are borrowed, and so are the spans that `bytes` hands out.
    explicit Reader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::uint64_t take(std::size_t count, const char* field)
    {
        const auto* p = at(count, field);
        // After an error this gives 0, so callers can read on and test `ok` once at the end.
        return p != nullptr ? load_le(p, count) : 0;
    }
    std::uint8_t u8(const char* field) { return static_cast<std::uint8_t>(take(1, field)); }
    std::uint32_t u32(const char* field) { return static_cast<std::uint32_t>(take(4, field)); }
    std::uint64_t u64(const char* field) { return take(8, field); }
    bool flag(const char* field)
    {
        const std::uint8_t value = u8(field);
        // Anything but 0 or 1 is refused, not taken as true.
        check(value <= 1, field);
        return value == 1;
    }
    // A count no larger than `limit` whose items of `item_bytes` each fit in the bytes left.
    std::size_t count(std::size_t limit, std::size_t item_bytes, const char* field)
    {
        const std::uint32_t n = u32(field);
        // Dividing the bytes left avoids a product that could overflow: with 100 left and 4-byte
        // items, 25 pass and 26 fail. `item_bytes` must not be 0.
        check(n <= limit && n <= remaining() / item_bytes, field);
        // A refused count becomes 0, so no caller allocates or loops on it.
        return ok() ? n : 0;
    }
    std::span<const std::uint8_t> bytes(std::size_t count, const char* field)
    {
        const auto* p = at(count, field);
        return p ? std::span(p, count) : std::span<const std::uint8_t>{};
    }
    ButtonSet buttons(const char* field)
    {
        const std::uint8_t mask = u8(field);
        ButtonSet set;
        for (std::size_t i = 0; i < kButtonCount; ++i) {
            // Mask bits past the last button are ignored.
            set.held[i] = (mask >> i & 1) != 0;
        }
        return set;
    }
    Destination destination(const char* field)
    {
        Destination d;
        d.valid = flag(field);
        d.lba = u32(field);
        return d;
    }
    void check(bool condition, const char* field)
    {
        // The first failure keeps its name; the ones that follow from it do not replace it. The
        // pointer is stored as it is, so `field` has to be a string that stays alive, such as a
        // literal.
        if (!condition && ok()) {
            m_error = field;
        }
    }
    // The offset grows only after the count has been compared with this value, so the subtraction
    // cannot wrap.
    std::size_t remaining() const { return m_bytes.size() - m_offset; }
    bool ok() const { return m_error == nullptr; }
    const char* error() const { return m_error; }

private:
    const std::uint8_t* at(std::size_t count, const char* field)
    {
        check(count <= remaining(), field);
        if (!ok()) {
            return nullptr;
        }
        const std::uint8_t* p = m_bytes.data() + m_offset;
        m_offset += count;
        return p;
    }

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_offset = 0;
    const char* m_error = nullptr;
};

// Payload, part by part, in this order: step, counters, stream, commands, sound decoder, video
// decoder, frame buffer, samples not taken.

// Read toggle, held and pressed buttons, six counters.
constexpr std::size_t kStepAndCountersBytes = 1 + 1 + 1 + 6 * 8;

void write_step_and_counters(Writer& w, const StepState& step, const PlayerCounters& c)
{
    w.flag(step.read_toggle);
    w.buttons(step.held);
    w.buttons(step.pressed);
    // The order of this list is the file's order; the list of pointers in `read_step_and_counters`
    // has to match it.
    for (const std::uint64_t value :
         {c.frames, c.video_sec, c.audio_sec, c.interactive, c.host_frames, c.audio_samples}) {
        w.u64(value);
    }
}

void read_step_and_counters(Reader& r, StepState& step, PlayerCounters& c)
{
    step.read_toggle = r.flag("read toggle");
    step.held = r.buttons("held buttons");
    step.pressed = r.buttons("pressed buttons");
    for (std::uint64_t* value :
         {&c.frames, &c.video_sec, &c.audio_sec, &c.interactive, &c.host_frames, &c.audio_samples}) {
        *value = r.u64("counters");
    }
}

// Read position, track, end flag, time-out destination, choice flag and destinations, waiting
// frames, loop exit; a destination is a flag and an address.
constexpr std::size_t kDestinationBytes = 1 + 4;
// This sum feeds `max_snapshot_bytes`, so a field added to the functions below must be added here
// too.
constexpr std::size_t kPositionAndCommandsBytes =
    4 + 4 + 1 + kDestinationBytes + 1 + kDestinationCount * kDestinationBytes + 4 + 1;

void write_position_and_commands(Writer& w, const StreamState& stream, const CommandState& commands)
{
    w.u32(stream.read_lba);
    w.u32(stream.track_index);
    w.flag(stream.end_reached);
    w.destination(commands.timeout_destination);
    w.flag(commands.pending_choice.has_value());
    for (std::size_t i = 0; i < kDestinationCount; ++i) {
        // Without a pending choice, blank destinations fill the slots and the part keeps its size.
        w.destination(commands.pending_choice ? (*commands.pending_choice)[i] : Destination{});
    }
    w.u32(commands.wait_frames);
    w.flag(commands.loop_exit_requested);
}

void read_position_and_commands(Reader& r, StreamState& stream, CommandState& commands)
{
    stream.read_lba = r.u32("read position");
    stream.track_index = r.u32("track index");
    stream.end_reached = r.flag("end reached");
    commands.timeout_destination = r.destination("time-out destination");
    const bool pending = r.flag("pending choice");
    Destinations choice{};
    for (std::size_t i = 0; i < kDestinationCount; ++i) {
        // The slots are read whether or not a choice is pending, because the fields after them sit
        // behind them.
        choice[i] = r.destination("choice destination");
    }
    commands.pending_choice = pending ? std::optional(choice) : std::nullopt;
    commands.wait_frames = r.u32("wait frames");
    commands.loop_exit_requested = r.flag("loop exit");
}

// Two history samples per sound channel, failed pictures, overflow flag, the packet's length and
// the queue's length; then the packet's bytes and each queued picture as its length and bytes.
constexpr std::size_t kDecodersFixedBytes = std::tuple_size_v<decltype(AdpcmHistory::channels)> * 2 * 4 + 8 + 1 + 4 + 4;
// The length field plus the largest picture a snapshot may hold.
constexpr std::size_t kQueuedPictureBytes = 4 + kRgbFrameBytes;

void write_decoders(Writer& w, const AdpcmHistory& adpcm, const VideoState& video)
{
    for (const ChannelHistory& channel : adpcm.channels) {
        w.i32(channel.s1);
        w.i32(channel.s2);
    }
    w.u64(video.failed);
    w.flag(video.intake.overflowed);
    w.u32(static_cast<std::uint32_t>(video.intake.packet.size()));
    w.bytes(video.intake.packet);
    w.u32(static_cast<std::uint32_t>(video.queue.size()));
    for (const SharedFrame& frame : video.queue) {
        // Each picture carries its own length, which lets the reader find where the next one
        // begins.
        w.u32(static_cast<std::uint32_t>(frame->size()));
        w.bytes(*frame);
    }
}

// Decoded samples never leave 16 bits, which keeps the prediction's arithmetic inside 32 bits.
std::int32_t read_history_sample(Reader& r)
{
    // The cast brings the sign back: FF FF FF FF reads as -1, while 00 80 00 00 reads as 32,768
    // and is refused.
    const auto value = static_cast<std::int32_t>(r.u32("sound decoder history"));
    r.check(value >= -32768 && value <= 32767, "sound decoder history");
    return value;
}

void read_decoders(Reader& r, AdpcmHistory& adpcm, VideoState& video)
{
    for (ChannelHistory& channel : adpcm.channels) {
        channel.s1 = read_history_sample(r);
        channel.s2 = read_history_sample(r);
    }
    video.failed = r.u64("failed pictures");
    video.intake.overflowed = r.flag("picture overflow");
    // The length is checked against both the packet limit and the bytes left before anything is
    // copied.
    const std::size_t packet = r.count(kMaxPacketBytes, 1, "picture packet");
    const auto packet_bytes = r.bytes(packet, "picture packet");
    video.intake.packet.assign(packet_bytes.begin(), packet_bytes.end());
    // Each queued picture takes at least its 4-byte length.
    const std::size_t queued = r.count(kMaxSnapshotQueuedFrames, 4, "frame queue");
    // The loop ends at the first bad picture; its entry may already be in the queue, but the whole
    // state is then discarded by `read_payload`.
    for (std::size_t i = 0; i < queued && r.ok(); ++i) {
        const std::size_t size = r.count(kRgbFrameBytes, 1, "queued picture");
        const auto frame = r.bytes(size, "queued picture");
        video.queue.emplace_back(RgbFrame(frame.begin(), frame.end()));
    }
}

// The frame buffer and the samples' count; then two bytes per sample.
constexpr std::size_t kOutputFixedBytes = kFrameBufferBytes + 4;

void write_output(Writer& w, const FrameBuffer& fb, const std::vector<std::int16_t>& samples)
{
    std::uint8_t* rgb = w.grow(kFrameBufferBytes);
    for (std::size_t i = 0; i < kPicturePixels; ++i) {
        const std::uint32_t pixel = fb.pixels[i];
        // The pixel's top byte is left out: 0x00112233 is stored as 11 22 33.
        rgb[3 * i] = static_cast<std::uint8_t>(pixel >> 16);
        rgb[3 * i + 1] = static_cast<std::uint8_t>(pixel >> 8);
        rgb[3 * i + 2] = static_cast<std::uint8_t>(pixel);
    }
    // The colours are complete before this append, which may invalidate `rgb`.
    w.u32(static_cast<std::uint32_t>(samples.size()));
    std::uint8_t* out = w.grow(2 * samples.size());
    for (const std::int16_t value : samples) {
        // Going through the unsigned type gives the two's complement bits, low byte first: -2
        // becomes FE FF.
        const auto bits = static_cast<std::uint16_t>(value);
        *out++ = static_cast<std::uint8_t>(bits);
        *out++ = static_cast<std::uint8_t>(bits >> 8);
    }
}

void read_output(Reader& r, FrameBuffer& fb, std::vector<std::int16_t>& samples)
{
    const auto rgb = r.bytes(kFrameBufferBytes, "frame buffer");
    // On a short payload the span is empty, so the picture is left alone.
    if (r.ok()) {
        blit_frame(fb, rgb);
    }
    const std::size_t count = r.count(kMaxSnapshotAudioValues, 2, "audio samples");
    // The count was checked at two bytes per item, so twice the count is known to fit.
    const auto bytes = r.bytes(count * 2, "audio samples");
    samples.resize(count);
    for (std::size_t i = 0; i < count && r.ok(); ++i) {
        // FE and FF join to 0xFFFE, which as a signed value is -2 again.
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8));
    }
}

} // namespace

std::string SnapshotError::to_string() const
{
    switch (m_kind) {
    case Kind::Empty:
        return "the file is empty";
    case Kind::Truncated:
        return "the snapshot is truncated";
    case Kind::NotSnapshot:
        return "not a marvex snapshot (wrong magic)";
    case Kind::Version:
        // Here the field holds the writer's version; it is empty when that could not be read, and
        // then the format numbers alone are reported.
        if (!m_field.empty()) {
            return fmt::format("saved by marvex {} (snapshot format {}); this is {}, which reads formats {} to {}",
                               m_field, m_version, marvex_version(), kOldestSnapshotVersion, kSnapshotVersion);
        }
        return fmt::format("snapshot format version {} cannot be read: this marvex reads formats {} to {}", m_version,
                           kOldestSnapshotVersion, kSnapshotVersion);
    case Kind::Damaged:
        return "the snapshot is damaged (CRC-32 mismatch)";
    case Kind::OtherDisc:
        return "the snapshot belongs to another disc";
    case Kind::NoDisc:
        return "no disc is loaded";
    case Kind::BadField:
        return "the snapshot is damaged: invalid " + m_field;
    }
    return "";
}

namespace {

void write_header(Writer& w, const DiscIdentity& disc)
{
    w.bytes(kMagic);
    w.u32(kSnapshotVersion);
    w.u32(disc.kind);
    w.u32(disc.sector_count);
    w.u32(disc.sample_crc);
    w.u32(0); // payload length, set by `finish`
    std::array<std::uint8_t, kSnapshotWriterBytes> writer{};
    const std::string_view version = marvex_version();
    // A version longer than the field is cut; a shorter one leaves zero bytes behind it, as
    // `writer_text` expects.
    std::copy_n(version.begin(), std::min(version.size(), writer.size()), writer.begin());
    w.bytes(writer);
}

// Where the payload starts in a snapshot of format `format`: every format from 2 on has the writer's
// version in its header.
std::size_t header_bytes(std::uint32_t format)
{
    return format == 1 ? kFormat1HeaderBytes : kSnapshotHeaderBytes;
}

// The writer's version in its field: printable ASCII, then zero bytes only. None when the field
// holds anything else.
std::optional<std::string> writer_text(std::span<const std::uint8_t> field)
{
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    // The text must not be empty, and nothing may follow its first zero byte but zeros: "0.3.0"
    // with zeros after it passes, while a stray letter further on fails.
    if (end == field.begin() ||
        !std::all_of(field.begin(), end, [](std::uint8_t c) { return c >= 0x20 && c <= 0x7E; }) ||
        !std::all_of(end, field.end(), [](std::uint8_t c) { return c == 0; })) {
        return std::nullopt;
    }
    return std::string(field.begin(), end);
}

// A snapshot whose magic, format, length and CRC-32 have been checked.
struct CheckedSnapshot {
    std::uint32_t format = 0;
    std::optional<std::string> writer; // none when its field is damaged
    DiscIdentity disc;
    // Borrowed from the caller's bytes, which must outlive this struct.
    std::span<const std::uint8_t> payload;
};

// The checks run from the outside in, so the error names the first thing wrong: magic, smallest
// size, format, length, then CRC-32.
Result<CheckedSnapshot, SnapshotError> check_snapshot(std::span<const std::uint8_t> bytes)
{
    using Kind = SnapshotError::Kind;
    if (bytes.empty()) {
        return fail(SnapshotError::of(Kind::Empty));
    }
    // Comparing no more than is there lets a file cut inside the magic count as truncated: the
    // five bytes "MARVE" pass this test and fail the size test.
    const std::size_t magic = std::min(bytes.size(), kMagic.size());
    if (std::memcmp(bytes.data(), kMagic.data(), magic) != 0) {
        return fail(SnapshotError::of(Kind::NotSnapshot));
    }
    // From here on the fixed header fields up to offset 28 can be read whatever the format says.
    if (bytes.size() < kFormat1HeaderBytes + kSnapshotTrailerBytes) {
        return fail(SnapshotError::of(Kind::Truncated));
    }
    CheckedSnapshot checked;
    checked.format = load_le32(&bytes[kVersionOffset]);
    // The format is judged before length and checksum, since another format may place those
    // differently.
    if (checked.format < kOldestSnapshotVersion || checked.format > kSnapshotVersion) {
        // A newer format keeps the writer's field where format 2 has it.
        std::optional<std::string> writer;
        if (checked.format > kSnapshotVersion && bytes.size() >= kSnapshotHeaderBytes) {
            writer = writer_text(bytes.subspan(kWriterOffset, kSnapshotWriterBytes));
        }
        return fail(SnapshotError::version(checked.format, writer.value_or("")));
    }
    const std::size_t header = header_bytes(checked.format);
    if (bytes.size() < header + kSnapshotTrailerBytes) {
        return fail(SnapshotError::of(Kind::Truncated));
    }
    const std::uint32_t payload = load_le32(&bytes[kPayloadLengthOffset]);
    const std::size_t after_header = bytes.size() - header - kSnapshotTrailerBytes;
    // Suppose 100 bytes lie between header and trailer: a stated length of 120 is truncated, 80 is
    // damaged because bytes are left over, and 100 goes on to the checksum.
    if (payload > after_header) {
        return fail(SnapshotError::of(Kind::Truncated));
    }
    const std::size_t end = header + payload;
    // The CRC-32 covers header and payload and is stored right after them.
    if (payload < after_header || crc32(bytes.first(end)) != load_le32(&bytes[end])) {
        return fail(SnapshotError::of(Kind::Damaged));
    }
    checked.disc.kind = load_le32(&bytes[12]);
    checked.disc.sector_count = load_le32(&bytes[16]);
    checked.disc.sample_crc = load_le32(&bytes[20]);
    checked.writer = checked.format == 1 ? std::optional<std::string>(kFormat1Writer)
                                         : writer_text(bytes.subspan(kWriterOffset, kSnapshotWriterBytes));
    checked.payload = bytes.subspan(header, payload);
    return checked;
}

// The player's state from a checked snapshot: every format so far has format 1's payload.
Result<PlayerState, SnapshotError> read_payload(const CheckedSnapshot& snapshot)
{
    // A bad writer field is reported here and not in `check_snapshot`, so `decode_snapshot`
    // reports a wrong disc ahead of it.
    if (!snapshot.writer) {
        return fail(SnapshotError::bad_field("writer version"));
    }
    PlayerState state;
    state.disc = snapshot.disc;
    Reader r(snapshot.payload);
    // The reader moves forward through one payload, so these calls must stay in the order in which
    // `encode_snapshot` writes.
    read_step_and_counters(r, state.step, state.counters);
    read_position_and_commands(r, state.stream, state.commands);
    read_decoders(r, state.adpcm, state.video);
    read_output(r, state.fb, state.audio_samples);
    // Bytes left after the last field mean that the payload does not have the expected layout.
    r.check(r.remaining() == 0, "payload length");
    // One test covers every field above, because the reader keeps its first error.
    if (!r.ok()) {
        return fail(SnapshotError::bad_field(r.error()));
    }
    return state;
}

// Sets the payload length and appends the CRC-32.
void finish(std::vector<std::uint8_t>& out)
{
    // `out` must already begin with a full header, or this subtraction wraps.
    const auto payload = static_cast<std::uint32_t>(out.size() - kSnapshotHeaderBytes);
    store_le(&out[kPayloadLengthOffset], payload, 4);
    // The checksum is worked out after the length is in place and before its own four bytes are
    // appended.
    Writer(out).u32(crc32(out));
}

} // namespace

std::vector<std::uint8_t> encode_snapshot(const PlayerState& state)
{
    std::vector<std::uint8_t> out;
    std::size_t frames = 0;
    for (const SharedFrame& frame : state.video.queue) {
        frames += 4 + frame->size();
    }
    // The size is a reservation; the bytes written do not depend on it, and 256 is a round
    // allowance for the small fields.
    out.reserve(kSnapshotHeaderBytes + 256 + state.video.intake.packet.size() + frames + kFrameBufferBytes +
                2 * state.audio_samples.size() + kSnapshotTrailerBytes);
    Writer w(out);
    write_header(w, state.disc);
    write_step_and_counters(w, state.step, state.counters);
    write_position_and_commands(w, state.stream, state.commands);
    write_decoders(w, state.adpcm, state.video);
    write_output(w, state.fb, state.audio_samples);
    finish(out);
    return out;
}

std::size_t max_snapshot_bytes(std::size_t queued_frames, std::size_t audio_values)
{
    // Fixed parts are added as they are, and the packet, queue and samples at their largest for
    // the given limits, so a snapshot within those limits fits.
    return kSnapshotHeaderBytes + kStepAndCountersBytes + kPositionAndCommandsBytes + kDecodersFixedBytes +
           kMaxPacketBytes + queued_frames * kQueuedPictureBytes + kOutputFixedBytes + 2 * audio_values +
           kSnapshotTrailerBytes;
}

Result<std::span<const std::uint8_t>, SnapshotError> unpad_snapshot(std::span<const std::uint8_t> padded)
{
    if (padded.size() < kFormat1HeaderBytes + kSnapshotTrailerBytes ||
        std::memcmp(padded.data(), kMagic.data(), kMagic.size()) != 0) {
        // When no length can be worked out, the bytes go back whole, and decoding them reports the
        // precise error.
        return padded;
    }
    const std::size_t header = header_bytes(load_le32(&padded[kVersionOffset]));
    if (padded.size() < header + kSnapshotTrailerBytes) {
        return padded;
    }
    const std::uint32_t payload = load_le32(&padded[kPayloadLengthOffset]);
    // Comparing with the space left, not adding to the length first, keeps an absurd length from
    // overflowing the sum.
    if (payload > padded.size() - header - kSnapshotTrailerBytes) {
        return padded;
    }
    const std::size_t length = header + payload + kSnapshotTrailerBytes;
    // Only zeros may follow the snapshot: one of 1,000 bytes in a 1,500-byte buffer needs 500 zero
    // bytes behind it.
    if (!all_zero(padded.subspan(length))) {
        return fail(SnapshotError::bad_field("padding"));
    }
    return padded.first(length);
}

std::vector<std::uint8_t> seal_snapshot(const DiscIdentity& disc, std::span<const std::uint8_t> payload)
{
    std::vector<std::uint8_t> out;
    Writer w(out);
    write_header(w, disc);
    // The payload goes in unchecked under a valid header and checksum, so its fields are judged
    // when it is decoded.
    w.bytes(payload);
    finish(out);
    return out;
}

Result<PlayerState, SnapshotError> decode_snapshot(std::span<const std::uint8_t> bytes, const DiscIdentity& expected)
{
    auto snapshot = check_snapshot(bytes);
    if (!snapshot) {
        return fail(snapshot.error());
    }
    // The disc is compared before the payload is read, so another disc's snapshot is refused
    // without decoding its pictures and sound.
    if (snapshot->disc != expected) {
        return fail(SnapshotError::of(SnapshotError::Kind::OtherDisc));
    }
    return read_payload(*snapshot);
}

Result<SnapshotInfo, SnapshotError> describe_snapshot(std::span<const std::uint8_t> bytes)
{
    auto snapshot = check_snapshot(bytes);
    if (!snapshot) {
        return fail(snapshot.error());
    }
    // The whole payload is decoded for one counter, so a description is given only for a snapshot
    // whose fields all hold. No disc is needed.
    auto state = read_payload(*snapshot);
    if (!state) {
        return fail(state.error());
    }
    // The writer is present here, since `read_payload` refuses a snapshot without one.
    return SnapshotInfo{snapshot->format, *snapshot->writer, snapshot->disc, state->counters.host_frames};
}

} // namespace marvex
