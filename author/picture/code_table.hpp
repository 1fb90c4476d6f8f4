#pragma once
#include "core/video/ak8000/code_table.hpp"

#include <cstdint>
#include <optional>

namespace marvex::author {

// One coefficient code as the encoder writes it: the code's bits (right-aligned) and length,
// taken from the player's code listing (ak8000::kCodeRows).
struct CoefficientCode {
    std::uint32_t bits;
    std::uint8_t length;
};

inline constexpr CoefficientCode code_of(const ak8000::CodeRow& row)
{
    return {ak8000::code_value(row.bits), row.length};
}

inline constexpr CoefficientCode kEndOfBlockCode = code_of(ak8000::row_of(ak8000::CodeKind::EndOfBlock));
inline constexpr CoefficientCode kEscapeCode = code_of(ak8000::row_of(ak8000::CodeKind::Escape));
inline constexpr int kEscapeRunBits = static_cast<int>(ak8000::kEscapeRunBits);
inline constexpr int kEscapeLevelBits = static_cast<int>(ak8000::kEscapeLevelBits);
inline constexpr int kMinCodedLevel = ak8000::kMinEscapeLevel; // smallest value an escape carries
inline constexpr int kMaxCodedLevel = ak8000::kMaxEscapeLevel; // largest value an escape carries

// The regular code for (run, |level|), if the listing has one; otherwise the value needs an escape.
std::optional<CoefficientCode> find_regular_code(int run, int magnitude);

// Bits that coding (run, value) takes, sign bit or escape fields included. `value` is not zero.
int coded_pair_bits(int run, int value);

} // namespace marvex::author
