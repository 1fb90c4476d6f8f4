// The rate control's search for the finest quantiser step that fits a budget of bits.
#include "author/picture/step_search.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace marvex::test {
namespace {

using author::StepBracket;
using Bits = std::function<std::uint64_t(int)>;

constexpr int kFinest = 128;
constexpr int kCoarsest = 255 * 255;

struct Search {
    std::optional<int> step;
    int probes = 0;
};

Search run(const Bits& bits, std::uint64_t budget, int first)
{
    StepBracket bracket(budget, kFinest, kCoarsest);
    Search search;
    for (int step = first; !bracket.settled(); step = bracket.next()) {
        EXPECT_GE(step, kFinest);
        EXPECT_LE(step, kCoarsest);
        bracket.add(step, bits(step));
        if (++search.probes > 100) {
            ADD_FAILURE() << "the search does not settle";
            break;
        }
    }
    search.step = bracket.fitting();
    return search;
}

// The finest step that fits, by trying every one.
std::optional<int> finest_by_scan(const Bits& bits, std::uint64_t budget)
{
    for (int step = kFinest; step <= kCoarsest; ++step) {
        if (bits(step) <= budget) {
            return step;
        }
    }
    return std::nullopt;
}

Bits power_law(double at_finest, double exponent, double floor)
{
    return [=](int step) {
        return static_cast<std::uint64_t>(floor + at_finest * std::pow(double(kFinest) / step, exponent));
    };
}

struct Case {
    std::string name;
    Bits bits;
    std::uint64_t budget;
    int first;
    int most_probes; // a bisection over every step would take about 16
};

// Bits falling as a power of the step, as a picture's do, from a guess below or above the answer:
// the search settles on a step that fits, within 1/256 above the finest that fits, in few probes
// (more where the bits flatten out towards what the coarsest step still costs).
TEST(StepBracket, SettlesNearTheFinestFittingStep)
{
    const std::vector<Case> cases{
        {"inverse, guess at the finest", power_law(600'000, 1.0, 11'000), 81'920, kFinest, 10},
        {"inverse, guess far above", power_law(600'000, 1.0, 11'000), 81'920, 20'000, 10},
        {"gentle fall", power_law(200'000, 0.6, 11'000), 49'152, kFinest, 10},
        {"steep fall", power_law(2'000'000, 2.5, 11'000), 131'072, 3'000, 10},
        {"budget just above the floor", power_law(600'000, 1.2, 11'000), 11'400, kFinest, 20},
        {"staircase", [](int step) { return std::uint64_t(40'000'000 / (step / 64 * 64 + 64)); }, 20'000, 500, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<int> exact = finest_by_scan(c.bits, c.budget);
        ASSERT_TRUE(exact.has_value());
        const Search search = run(c.bits, c.budget, c.first);
        ASSERT_TRUE(search.step.has_value());
        EXPECT_LE(c.bits(*search.step), c.budget);
        EXPECT_GE(*search.step, *exact);
        EXPECT_LE(*search.step - *exact, std::max(1, *search.step / StepBracket::kToleranceDivisor));
        EXPECT_LE(search.probes, c.most_probes);
    }
}

// The finest step itself when it fits; nothing when not even the coarsest step fits.
TEST(StepBracket, FinestFitsOrNothingDoes)
{
    const Bits bits = power_law(600'000, 1.0, 11'000);
    const Search finest = run(bits, 600'000 + 11'000, 5'000);
    ASSERT_TRUE(finest.step.has_value());
    EXPECT_EQ(*finest.step, kFinest);

    const Search none = run(bits, 10'000, kFinest);
    EXPECT_FALSE(none.step.has_value());
}

// Where the bits rise and fall with the step, the search still ends, on a step that fits.
TEST(StepBracket, UnevenBitsStillEndOnAFittingStep)
{
    const Bits jagged = [](int step) {
        return std::uint64_t(30'000'000 / step + 12'000 + (step % 7) * 3'000 + (step % 13 == 0 ? 40'000 : 0));
    };
    for (std::uint64_t budget : {40'000u, 60'000u, 100'000u}) {
        SCOPED_TRACE(budget);
        const Search search = run(jagged, budget, kFinest);
        ASSERT_TRUE(search.step.has_value());
        EXPECT_LE(jagged(*search.step), budget);
    }
}

} // namespace
} // namespace marvex::test
