#pragma once
#include <cstdint>
#include <optional>

namespace marvex::author {

// Looks for the finest quantiser step at which a picture fits a budget of bits, in few probes. The
// bits a picture takes fall roughly as a power of the step, so each probe goes where the line
// through two earlier probes (log bits against log step) meets the budget, kept inside the bracket
// of steps known to fit and known not to. The search settles on a step that fits and is within
// 1/kToleranceDivisor of a step that does not (or is the finest step), or on nothing when the
// coarsest step does not fit. Bits need not fall strictly with the step: whatever the answer, it
// was probed and fits.
//
//   StepBracket bracket(budget_bits, finest, coarsest);
//   for (int step = first_guess; !bracket.settled(); step = bracket.next()) {
//       bracket.add(step, bits_at(step));
//   }
//   bracket.fitting(); // the step, if one fits
class StepBracket {
public:
    static constexpr int kToleranceDivisor = 256;

    StepBracket(std::uint64_t budget_bits, int finest, int coarsest);

    // The bits a picture takes at `step` (within finest..coarsest).
    void add(int step, std::uint64_t bits);
    bool settled() const;
    // The step to probe next; only while not settled.
    int next() const;
    // The finest step probed that fits, if any did.
    std::optional<int> fitting() const;

private:
    struct Probe {
        int step;
        std::uint64_t bits;
    };

    double estimate() const;
    int next_inside(double target) const;
    int next_above(double target) const;
    int next_below(double target) const;

    std::uint64_t m_budget;
    int m_finest;
    int m_coarsest;
    std::optional<Probe> m_fit;  // the finest step known to fit
    std::optional<Probe> m_miss; // the coarsest step known not to fit
    std::optional<Probe> m_last;
    std::optional<Probe> m_before_last;
    int m_probes = 0;
    int m_probes_inside = 0; // probes since both ends of the bracket were known
};

} // namespace marvex::author
