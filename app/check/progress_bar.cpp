/*
 * Draws a one-line progress bar by rewriting the same terminal line on standard error. show()
 * draws through progress_line and sets m_drawn, which finish() reads to know whether there is a
 * line to wipe.
 */
#include "app/check/progress_bar.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

namespace marvex {

std::string progress_line(std::uint64_t done, std::uint64_t total)
{
    constexpr std::uint64_t kWidth = 30;
    // Byte counts of a loaded image (twice it at most) stay below 2^40, so done x 100 fits 64 bits.
    const std::uint64_t percent = total == 0 ? 100 : std::min<std::uint64_t>(done, total) * 100 / total;
    // Rounds down: 25% gives 750 / 100 = 7 marks and 23 dots, and the 30th mark needs a full 100%.
    const std::uint64_t filled = percent * kWidth / 100;
    return fmt::format("Checking [{}{}] {:3}%", std::string(filled, '#'), std::string(kWidth - filled, '.'), percent);
}

ProgressBar::ProgressBar(bool terminal) : m_terminal(terminal), m_start(Clock::now()), m_last_draw(m_start) {}

void ProgressBar::show(std::uint64_t done, std::uint64_t total)
{
    if (!m_terminal) {
        return;
    }
    const Clock::time_point now = Clock::now();
    if (now - m_start < std::chrono::seconds(1) || (m_drawn && now - m_last_draw < std::chrono::milliseconds(100))) {
        return;
    }
    m_drawn = true;
    m_last_draw = now;
    std::fprintf(stderr, "\r%s", progress_line(done, total).c_str());
    std::fflush(stderr);
}

void ProgressBar::finish()
{
    if (m_drawn) {
        // percent never passes 100, so progress_line has one fixed length and these blanks cover
        // whatever was drawn last.
        const std::string blank(progress_line(0, 1).size(), ' ');
        std::fprintf(stderr, "\r%s\r", blank.c_str());
        std::fflush(stderr);
        m_drawn = false;
    }
}

} // namespace marvex
