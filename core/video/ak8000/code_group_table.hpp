#pragma once
// The lookup that reads several short codes at once: indexed by the next 11 bits of the stream, each
// entry holds the regular codes (with their sign bits) that lie wholly inside those bits, up to three,
// and an end-of-block code that follows them, so that the common blocks take one lookup for two or
// three coefficients. What does not fit (escapes, the 12- and 13-bit codes, and invalid windows) is left
// to the lookup of one code at a time (code_table.hpp).
#include "core/video/ak8000/code_table.hpp"

#include <array>
#include <cstdint>

namespace marvex::ak8000 {

inline constexpr unsigned kGroupWindowBits = 11;
inline constexpr std::size_t kGroupTableSize = std::size_t{1} << kGroupWindowBits; // 2,048
inline constexpr unsigned kGroupCodes = 3;

// One entry, packed in 64 bits so that the decoder takes it into one register:
//   bits 0-3    the bits the group takes (codes, sign bits and the end-of-block code)
//   bit 4       the group ends with the end-of-block code
//   bits 5-9    the advance: scan positions from the first code's to the one after the last code's
//               (the runs plus one per code); kGroupUnusable when no code fits
//   bits 10-24  one bit per scan position, relative to the first, that a code of the group sets
//   bits 25-54  per code (10 bits each, the first code lowest): its scan position relative to the
//               first (4 bits), then its signed level (6 bits). A place with no code holds the
//               advance and level 0, so that writing it stores a zero where nothing was written yet.
// A group is used only when the scan position plus its advance is at most 15, so that no code of it
// can reach position 15 (which ends a block with no end-of-block code) or run past the block.
using GroupEntry = std::uint64_t;

inline constexpr unsigned kGroupUnusable = 31; // an advance no position can take

constexpr unsigned group_bits(GroupEntry entry)
{
    return static_cast<unsigned>(entry & 15);
}
constexpr bool group_ends_block(GroupEntry entry)
{
    return ((entry >> 4) & 1) != 0;
}
constexpr unsigned group_advance(GroupEntry entry)
{
    return static_cast<unsigned>((entry >> 5) & 31);
}
constexpr unsigned group_mask(GroupEntry entry)
{
    return static_cast<unsigned>((entry >> 10) & 0x7FFF);
}
constexpr unsigned group_place(GroupEntry entry, unsigned code)
{
    return static_cast<unsigned>((entry >> (25 + 10 * code)) & 15);
}
constexpr std::int32_t group_level(GroupEntry entry, unsigned code)
{
    // The 6-bit field moved to the top, then back with its sign.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(entry << (64 - 35 - 10 * code)) >> 58);
}

namespace detail {

// The entry for window `index` holding at most `limit` codes (1 to kGroupCodes).
constexpr GroupEntry build_group_entry(std::uint32_t index, unsigned limit)
{
    unsigned used = 0;    // bits taken so far
    unsigned advance = 0; // scan positions taken so far
    unsigned mask = 0;
    unsigned places[kGroupCodes] = {};
    std::int32_t levels[kGroupCodes] = {};
    unsigned codes = 0;
    bool ends = false;
    for (;;) {
        const unsigned left = kGroupWindowBits - used;
        // The next code's lookup: the bits after `used`, zeros past the end of the index.
        const std::uint32_t rest = (index << used) & (kGroupTableSize - 1);
        const CodeEntry code = kCodeTable[rest << (kCodeWindowBits - kGroupWindowBits)];
        if (code.level == 0 && code.length == kEndOfBlockBits && left >= kEndOfBlockBits) {
            used += kEndOfBlockBits;
            ends = true;
            break;
        }
        if (codes == limit || code.level == 0 || code.length + 1u > left) {
            break;
        }
        const unsigned place = advance + code.run;
        if (place + 1 > 15) {
            break; // no group may reach position 15, even from position 0
        }
        const bool negative = ((rest >> (kGroupWindowBits - code.length - 1)) & 1) != 0;
        places[codes] = place;
        levels[codes] = negative ? -code.level : code.level;
        mask |= 1u << place;
        advance = place + 1;
        used += code.length + 1u;
        ++codes;
    }
    if (codes == 0 && !ends) {
        return GroupEntry{kGroupUnusable} << 5;
    }
    GroupEntry entry = used | (GroupEntry{ends} << 4) | (GroupEntry{advance} << 5) | (GroupEntry{mask} << 10);
    for (unsigned c = 0; c < kGroupCodes; ++c) {
        const unsigned place = c < codes ? places[c] : advance;
        const auto level = static_cast<unsigned>(c < codes ? levels[c] : 0) & 63;
        entry |= GroupEntry{place | (level << 4)} << (25 + 10 * c);
    }
    return entry;
}

constexpr std::array<GroupEntry, kGroupTableSize> build_group_table(unsigned limit)
{
    std::array<GroupEntry, kGroupTableSize> table{};
    for (std::uint32_t i = 0; i < kGroupTableSize; ++i) {
        table[i] = build_group_entry(i, limit);
    }
    return table;
}

} // namespace detail

// Built once, at compile time, from the one-code lookup.
inline constexpr std::array<GroupEntry, kGroupTableSize> kGroupTable = detail::build_group_table(kGroupCodes);

// The same with at most two codes an entry, for a reader whose every code place costs enough that
// the third place, seldom used, costs more than the lookups it saves.
inline constexpr unsigned kPairCodes = 2;
inline constexpr std::array<GroupEntry, kGroupTableSize> kPairTable = detail::build_group_table(kPairCodes);

// "11" "0" (+1) "11" "1" (-1) "01" (end of block), then the first bits of what follows.
inline constexpr GroupEntry kGroupExample = kGroupTable[0b11011101u << (kGroupWindowBits - 8)];
static_assert(group_bits(kGroupExample) == 8 && group_advance(kGroupExample) == 2 && group_ends_block(kGroupExample) &&
                  group_level(kGroupExample, 0) == 1 && group_level(kGroupExample, 1) == -1 &&
                  group_place(kGroupExample, 2) == 2 && group_level(kGroupExample, 2) == 0 &&
                  group_mask(kGroupExample) == 3,
              "two codes and the end of the block in one entry");

} // namespace marvex::ak8000
