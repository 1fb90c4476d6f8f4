/*
 * Looks up the variable-length code for a run and level, and the bits a pair costs with or without
 * one. The decoder's own code rows are spread into a grid at compile time, so a lookup is a single
 * index.
 */
#include "author/picture/code_table.hpp"

#include <array>
#include <cstdlib>

namespace marvex::author {
namespace {

// Runs 0 to 9 and levels 1 to 25 cover every regular code; the grid holds each pair's code, or
// length 0 where the pair has none.
constexpr int kMaxRun = 9;
constexpr int kMaxLevel = 25;

using CodeGrid = std::array<std::array<CoefficientCode, kMaxLevel + 1>, kMaxRun + 1>;

constexpr CodeGrid build_grid()
{
    CodeGrid grid{};
    for (const ak8000::CodeRow& row : ak8000::kCodeRows) {
        if (row.kind == ak8000::CodeKind::Regular) {
            grid[row.run][row.level] = code_of(row);
        }
    }
    return grid;
}

constexpr bool grid_covers_every_row()
{
    for (const ak8000::CodeRow& row : ak8000::kCodeRows) {
        if (row.kind == ak8000::CodeKind::Regular && (row.run > kMaxRun || row.level < 1 || row.level > kMaxLevel)) {
            return false;
        }
    }
    return true;
}
// Stops the build if a new row would fall outside the grid, where find_regular_code would report
// no code.
static_assert(grid_covers_every_row(), "every regular code's run and level must lie inside the grid");

constexpr CodeGrid kGrid = build_grid();

} // namespace

std::optional<CoefficientCode> find_regular_code(int run, int magnitude)
{
    if (run < 0 || run > kMaxRun || magnitude < 1 || magnitude > kMaxLevel) {
        return std::nullopt;
    }
    const CoefficientCode code = kGrid[static_cast<std::size_t>(run)][static_cast<std::size_t>(magnitude)];
    // Inside the grid's bounds but without a code, so the caller has to escape it.
    if (code.length == 0) {
        return std::nullopt;
    }
    return code;
}

int coded_pair_bits(int run, int value)
{
    if (const auto code = find_regular_code(run, std::abs(value))) {
        // The extra bit is the sign; an escape needs none, since its level field is signed.
        return code->length + 1;
    }
    return kEscapeCode.length + kEscapeRunBits + kEscapeLevelBits;
}

} // namespace marvex::author
