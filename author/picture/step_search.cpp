#include "author/picture/step_search.hpp"

#include <algorithm>
#include <cmath>

namespace marvex::author {
namespace {

// How the bits fall with the step when only one probe is known: inversely, about right for
// photographs at the steps a byte budget brings.
constexpr double kFirstExponent = 1.0;
constexpr double kLeastExponent = 0.25;
constexpr double kGreatestExponent = 4.0;
// A probe aims this far past the estimate, so that it most likely lands across the budget.
constexpr double kOvershoot = 1.01;
// After this many probes inside the bracket without settling, halve it instead.
constexpr int kInterpolatedProbes = 4;
// Probes on one side before the estimate gives way to doubling (or halving) the step.
constexpr int kOneSidedProbes = 3;
// Every step between finest and coarsest could be probed by halving long before this.
constexpr int kMostProbes = 64;

int tolerance(int step)
{
    return std::max(1, step / StepBracket::kToleranceDivisor);
}

int to_step(double step)
{
    return static_cast<int>(std::lround(std::clamp(step, 1.0, 1e9)));
}

} // namespace

StepBracket::StepBracket(std::uint64_t budget_bits, int finest, int coarsest)
    : m_budget(std::max<std::uint64_t>(budget_bits, 1)), m_finest(finest), m_coarsest(std::max(finest, coarsest))
{
}

void StepBracket::add(int step, std::uint64_t bits)
{
    const Probe probe{step, std::max<std::uint64_t>(bits, 1)};
    if (bits <= m_budget) {
        if (!m_fit || step < m_fit->step) {
            m_fit = probe;
        }
    } else if (!m_miss || step > m_miss->step) {
        m_miss = probe;
    }
    m_before_last = m_last;
    m_last = probe;
    ++m_probes;
    if (m_fit && m_miss) {
        ++m_probes_inside;
    }
}

bool StepBracket::settled() const
{
    if (m_fit && (m_fit->step <= m_finest || m_probes >= kMostProbes)) {
        return true;
    }
    if (m_miss && m_miss->step >= m_coarsest) {
        return true; // nothing fits
    }
    // A step that fits lying below one that does not means the bits rose with the step there; the
    // step found to fit stands.
    return m_fit && m_miss && m_fit->step - m_miss->step <= tolerance(m_fit->step);
}

std::optional<int> StepBracket::fitting() const
{
    return m_fit ? std::optional<int>(m_fit->step) : std::nullopt;
}

// Where the bits meet the budget on the line (log bits against log step) through two probes:
// the bracket's ends when both are known, else the last two probes, else the last probe with
// kFirstExponent.
double StepBracket::estimate() const
{
    std::optional<Probe> a = m_last;
    std::optional<Probe> b = m_before_last;
    if (m_fit && m_miss) {
        a = m_fit;
        b = m_miss;
    }
    double exponent = kFirstExponent;
    if (b && b->step != a->step) {
        const double rise = std::log(static_cast<double>(b->bits)) - std::log(static_cast<double>(a->bits));
        const double run = std::log(static_cast<double>(a->step)) - std::log(static_cast<double>(b->step));
        exponent = std::clamp(rise / run, kLeastExponent, kGreatestExponent);
    }
    return a->step * std::pow(static_cast<double>(a->bits) / static_cast<double>(m_budget), 1.0 / exponent);
}

int StepBracket::next() const
{
    const double target = estimate();
    if (m_fit && m_miss) {
        return next_inside(target);
    }
    return m_miss ? next_above(target) : next_below(target);
}

// Inside the bracket, a probe close to one end is moved to a tolerance from it, so that when the
// estimate is good the next probe closes the bracket.
int StepBracket::next_inside(double target) const
{
    const int lo = m_miss->step + 1;
    const int hi = m_fit->step - 1;
    if (m_probes_inside > kInterpolatedProbes) {
        return std::clamp((m_miss->step + m_fit->step) / 2, lo, hi);
    }
    const int margin = tolerance(lo);
    int step = std::clamp(to_step(target), lo, hi);
    step = std::min(step, m_fit->step - margin);
    step = std::max(step, m_miss->step + margin);
    return std::clamp(step, lo, hi);
}

int StepBracket::next_above(double target) const
{
    int step = to_step(target * kOvershoot);
    if (m_probes >= kOneSidedProbes) {
        step = std::max(step, 2 * m_miss->step);
    }
    return std::clamp(step, m_miss->step + 1, m_coarsest);
}

int StepBracket::next_below(double target) const
{
    int step = to_step(target / kOvershoot);
    if (m_probes >= kOneSidedProbes) {
        step = std::min(step, m_fit->step / 2);
    }
    return std::clamp(step, m_finest, m_fit->step - 1);
}

} // namespace marvex::author
