#pragma once
// The snapshot file format: every fact of its layout lives here.
//
// All numbers are little-endian.
//   offset 0   8 bytes   magic "MARVEXSS"
//   offset 8   u32       format version (kSnapshotVersion)
//   offset 12  u32       disc identity: image kind
//   offset 16  u32       disc identity: sector count
//   offset 20  u32       disc identity: CRC-32 of the sampled slices
//   offset 24  u32       payload length P
//   offset 28  16 bytes  the version of marvex that wrote it, ASCII, zero bytes after it (from format 2)
//   offset H   P bytes   payload (the player's state, laid out in snapshot_format.cpp); H is 44, or
//                        28 in format 1
//   offset H+P u32       CRC-32 of every byte before it
// A reader checks, in this order: the magic, the version, the length and CRC-32, the disc, and then
// every field of the payload; it takes no length or count without checking it against the bytes
// left and a limit.
//
// Every format ever released is read, and the writer always writes the newest; the first 44 bytes keep
// this layout in every later format, so that a snapshot of a newer format is refused with the version
// of marvex that wrote it named. Formats and the releases that wrote them:
//   1  marvex 0.2.0 (no writer field: its snapshots are taken as 0.2.0's)
//   2  the writer's version added; the payload is format 1's
// A change of the format adds the states of the release before it to tests/data/states/.
#include "core/common/result.hpp"
#include "core/player/player_state.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace marvex {

inline constexpr std::uint32_t kSnapshotVersion = 2;
inline constexpr std::uint32_t kOldestSnapshotVersion = 1;
// The header of the current format (and of every format from 2 on).
inline constexpr std::size_t kSnapshotHeaderBytes = 44;
inline constexpr std::size_t kSnapshotWriterBytes = 16;
inline constexpr std::size_t kSnapshotTrailerBytes = 4;
// Limits a payload must keep: far above anything a player holds, low enough to refuse nonsense.
inline constexpr std::size_t kMaxSnapshotQueuedFrames = 1024;
inline constexpr std::size_t kMaxSnapshotAudioValues = std::size_t{1} << 26;

// Why a snapshot was refused.
class SnapshotError {
public:
    enum class Kind : std::uint8_t {
        Empty,     // no bytes at all
        Truncated, // fewer bytes than its header or its payload length says
        NotSnapshot,
        Version,   // a format version this build does not read
        Damaged,   // the CRC-32 does not match
        OtherDisc, // saved from another disc than the one loaded
        NoDisc,    // no disc loaded to restore onto
        BadField,  // a field out of range, or bytes left over
    };

    static SnapshotError of(Kind kind) { return SnapshotError(kind, 0, {}); }
    // A format this build does not read, and the version of marvex that wrote it when the snapshot
    // names one.
    static SnapshotError version(std::uint32_t found, std::string writer = {})
    {
        return SnapshotError(Kind::Version, found, std::move(writer));
    }
    static SnapshotError bad_field(std::string field) { return SnapshotError(Kind::BadField, 0, std::move(field)); }

    Kind kind() const { return m_kind; }
    // "the file is empty", "the snapshot is truncated", "not a marvex snapshot (wrong magic)",
    // "saved by marvex {writer} (snapshot format {}); this is {ours}, which reads formats 1 to 2", or
    // without a writer "snapshot format version {} cannot be read: this marvex reads formats 1 to 2",
    // "the snapshot is damaged (CRC-32 mismatch)", "the snapshot belongs to another disc", "no disc is loaded",
    // "the snapshot is damaged: invalid {}".
    std::string to_string() const;

private:
    SnapshotError(Kind kind, std::uint32_t version, std::string field)
        : m_kind(kind), m_version(version), m_field(std::move(field))
    {
    }

    Kind m_kind;
    std::uint32_t m_version;
    std::string m_field;
};

std::vector<std::uint8_t> encode_snapshot(const PlayerState& state);
// The largest snapshot of a player holding at most `queued_frames` decoded pictures and
// `audio_values` samples not taken: every fixed field, a full picture packet (kMaxPacketBytes),
// that many whole pictures and samples.
std::size_t max_snapshot_bytes(std::size_t queued_frames, std::size_t audio_values);
// The snapshot at the start of `padded`, a buffer of a fixed size filled up with zero bytes: its own
// bytes by the payload length in its header. A buffer whose header cannot tell (too short, not a
// snapshot, a length beyond the buffer) comes back whole, for decode_snapshot to say why; bytes
// after the snapshot that are not zero are refused as damaged.
Result<std::span<const std::uint8_t>, SnapshotError> unpad_snapshot(std::span<const std::uint8_t> padded);
// A snapshot of `disc` around any payload bytes, with a correct length and CRC-32: for tests and
// fuzzing of the payload reader.
std::vector<std::uint8_t> seal_snapshot(const DiscIdentity& disc, std::span<const std::uint8_t> payload);
// The state in `bytes`, refused unless it is whole, of this format version and of the disc `expected`.
Result<PlayerState, SnapshotError> decode_snapshot(std::span<const std::uint8_t> bytes, const DiscIdentity& expected);

// What a snapshot says of itself, read without a disc: every check of decode_snapshot but the disc's.
struct SnapshotInfo {
    std::uint32_t format = 0;
    std::string writer; // the version of marvex that wrote it
    DiscIdentity disc;
    std::uint64_t host_frames = 0; // host frames run when it was saved
};
Result<SnapshotInfo, SnapshotError> describe_snapshot(std::span<const std::uint8_t> bytes);

} // namespace marvex
