#pragma once
// Layout of an interactive command sector's payload and the minute/second/frame addresses of its
// destinations: read by the player, written by the authoring tool.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace marvex {

// Byte 1 of a command payload. Several codes share one behaviour: 0x40, 0x60, 0x90 and 0xA0 all
// jump to destination 0, 0x44 and 0x50 both wait for a choice.
enum class CommandCode : std::uint8_t {
    Jump = 0x40,
    Choice = 0x44,
    Choice50 = 0x50,
    Jump60 = 0x60,
    ButtonJump = 0x64,
    SetTimeout = 0x80,
    Jump90 = 0x90,
    JumpA0 = 0xA0, // with the argument kNoOperationArgument it does nothing
};

// What a command does, by its code and argument.
enum class CommandKind : std::uint8_t {
    Jump,        // 0x40, 0x60, 0x90, 0xA0: to destination 0
    Choice,      // 0x44, 0x50: wait for a button
    ButtonJump,  // 0x64: by the button held now
    SetTimeout,  // 0x80: destination 0 becomes the choice time-out's target
    NoOperation, // 0xA0 with the argument kNoOperationArgument
    Unknown,     // any other code
};

// Payload bytes: 0 the marker 0xF2, 1 the code, 2 an argument, then destination i at 3 + 4i to
// 5 + 4i (the fourth byte of each is unused). Bytes from 31 on belong to no command.
inline constexpr std::size_t kCommandCodeByte = 1;
inline constexpr std::size_t kCommandArgumentByte = 2;
inline constexpr std::uint8_t kNoOperationArgument = 0xF0;
inline constexpr std::size_t kDestinationCount = 7; // in button order: start, up, down, left, right, a, b
inline constexpr std::size_t kMinCommandBytes = 3 + 4 * kDestinationCount;

constexpr std::size_t destination_offset(std::size_t index)
{
    return 3 + 4 * index;
}

constexpr CommandKind command_kind(std::uint8_t code, std::uint8_t argument)
{
    switch (static_cast<CommandCode>(code)) {
    case CommandCode::JumpA0:
        return argument == kNoOperationArgument ? CommandKind::NoOperation : CommandKind::Jump;
    case CommandCode::Jump:
    case CommandCode::Jump60:
    case CommandCode::Jump90:
        return CommandKind::Jump;
    case CommandCode::Choice:
    case CommandCode::Choice50:
        return CommandKind::Choice;
    case CommandCode::ButtonJump:
        return CommandKind::ButtonJump;
    case CommandCode::SetTimeout:
        return CommandKind::SetTimeout;
    }
    return CommandKind::Unknown;
}

// A destination as three plain (not BCD) unsigned bytes: minute, second and frame, where a frame
// counts five sectors, and the address counts from 150 sectors of lead-in before sector 0.
struct Msf {
    std::uint8_t m = 0;
    std::uint8_t s = 0;
    std::uint8_t f = 0;
};

inline constexpr std::uint32_t kSectorsPerMinute = 4500;
inline constexpr std::uint32_t kSectorsPerSecond = 75;
inline constexpr std::uint32_t kSectorsPerFrame = 5;
inline constexpr std::uint32_t kLeadInSectors = 150;

// The sector an address names: m x 4500 + s x 75 + f x 5 - 150, none when the address lies in the
// lead-in. At most 255 x 4500 + 255 x 75 + 255 x 5: far below 2^32.
constexpr std::optional<std::uint32_t> msf_to_lba(Msf msf)
{
    const std::uint32_t v = std::uint32_t{msf.m} * kSectorsPerMinute + std::uint32_t{msf.s} * kSectorsPerSecond +
                            std::uint32_t{msf.f} * kSectorsPerFrame;
    if (v < kLeadInSectors) {
        return std::nullopt;
    }
    return v - kLeadInSectors;
}

// The address of `lba`; only a multiple of five below 255 minutes can be named exactly (the
// remainder of a division by five is dropped).
constexpr Msf lba_to_msf(std::uint32_t lba)
{
    const std::uint32_t v = lba + kLeadInSectors;
    return Msf{static_cast<std::uint8_t>(v / kSectorsPerMinute),
               static_cast<std::uint8_t>(v % kSectorsPerMinute / kSectorsPerSecond),
               static_cast<std::uint8_t>(v % kSectorsPerSecond / kSectorsPerFrame)};
}

} // namespace marvex
