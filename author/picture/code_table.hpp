#pragma once
#include <array>
#include <cstdint>
#include <optional>

namespace marvex::author {

// One row of the picture coefficient code table: the code's bits (right-aligned), its length, and
// the run/level pair it stands for. Regular codes are followed by one sign bit in the stream.
struct CoefficientCode {
    std::uint16_t bits;
    std::uint8_t length;
    std::uint8_t run;
    std::uint8_t level;
};

inline constexpr CoefficientCode kEndOfBlockCode{0b01, 2, 0, 0};
inline constexpr CoefficientCode kEscapeCode{0b001000, 6, 0, 0};
inline constexpr int kEscapeRunBits = 4;
inline constexpr int kEscapeLevelBits = 10;
inline constexpr int kMinCodedLevel = -512; // smallest value an escape carries
inline constexpr int kMaxCodedLevel = 511;  // largest value an escape carries

// The 63 regular codes (end of block and escape are the constants above).
extern const std::array<CoefficientCode, 63> kRegularCodes;

// The regular code for (run, |level|), if the table has one; otherwise the value needs an escape.
std::optional<CoefficientCode> find_regular_code(int run, int magnitude);

// Bits that coding (run, value) takes, sign bit or escape fields included. `value` is not zero.
int coded_pair_bits(int run, int value);

} // namespace marvex::author
