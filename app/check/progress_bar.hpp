#pragma once
// A progress bar on standard error for work that runs longer than a second, drawn only where a
// terminal shows it (never into a file or a pipe), redrawn at most ten times a second.
#include <chrono>
#include <cstdint>
#include <string>

namespace marvex {

// "Checking [#####...............]  25%" for `done` of `total`.
std::string progress_line(std::uint64_t done, std::uint64_t total);

class ProgressBar {
public:
    explicit ProgressBar(bool terminal);
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;
    ~ProgressBar() { finish(); }

    void show(std::uint64_t done, std::uint64_t total);
    // Clears the bar's line, when it was drawn.
    void finish();

private:
    using Clock = std::chrono::steady_clock;
    bool m_terminal = false;
    bool m_drawn = false;
    Clock::time_point m_start;
    Clock::time_point m_last_draw;
};

} // namespace marvex
