// Whole-run figures of the window loop on a real SDL window (run it under Xvfb with
// SDL_AUDIODRIVER=disk and SDL_DISKAUDIOFILE set): process CPU use, the spread of the intervals
// between presents, and whether the audio device received every host frame's sound.
// usage: window_loop_bench DISC SECONDS [FPS]
#include "audio_output.hpp"
#include "window.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using namespace marvex;
using Clock = std::chrono::steady_clock;

double cpu_seconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Forwards to the real window, stamps every present and asks to quit after `limit` presents.
class TimedWindow final : public Window {
public:
    TimedWindow(std::unique_ptr<Window> inner, std::size_t limit, std::vector<Clock::time_point>& stamps)
        : m_inner(std::move(inner)), m_limit(limit), m_stamps(stamps)
    {
    }
    bool is_open() const override { return m_inner->is_open(); }
    bool is_key_down(HostKey key) const override
    {
        return key == HostKey::Escape ? m_stamps.size() >= m_limit : m_inner->is_key_down(key);
    }
    void set_update_interval(std::chrono::duration<double> i) override { m_inner->set_update_interval(i); }
    void make_topmost_at_origin() override { m_inner->make_topmost_at_origin(); }
    Result<void, std::string> present(std::span<const std::uint32_t> pixels) override
    {
        auto r = m_inner->present(pixels);
        m_stamps.push_back(Clock::now());
        return r;
    }

private:
    std::unique_ptr<Window> m_inner;
    std::size_t m_limit;
    std::vector<Clock::time_point>& m_stamps;
};

class TimedPlatform final : public WindowPlatform {
public:
    TimedPlatform(std::size_t limit, std::vector<Clock::time_point>& stamps) : m_limit(limit), m_stamps(stamps) {}
    Result<ClientSize, std::string> primary_screen_size() override { return m_inner->primary_screen_size(); }
    Result<std::unique_ptr<Window>, std::string> create_window(const WindowSpec& window_spec) override
    {
        auto w = m_inner->create_window(window_spec);
        if (!w) {
            return w;
        }
        return std::unique_ptr<Window>(std::make_unique<TimedWindow>(std::move(*w), m_limit, m_stamps));
    }

private:
    std::unique_ptr<WindowPlatform> m_inner = sdl_window_platform();
    std::size_t m_limit;
    std::vector<Clock::time_point>& m_stamps;
};

std::vector<float> nonzero(std::vector<float> v)
{
    std::erase(v, 0.0f);
    return v;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_loop_bench DISC SECONDS [FPS]\n");
        return 2;
    }
    Cli cli;
    cli.disc = argv[1];
    cli.fps = argc > 3 ? static_cast<std::uint32_t>(std::atoi(argv[3])) : 30;
    const std::size_t frames = static_cast<std::size_t>(std::atof(argv[2]) * cli.fps);
    Player player;
    if (!player.load_disc(*cli.disc)) {
        std::fprintf(stderr, "cannot load %s\n", argv[1]);
        return 1;
    }
    std::vector<Clock::time_point> stamps;
    TimedPlatform platform(frames, stamps);
    const auto wall0 = Clock::now();
    const double cpu0 = cpu_seconds();
    if (auto r = run_window_on(cli, player, platform); !r) {
        std::fprintf(stderr, "window run failed: %s\n", r.error().message.c_str());
        return 1;
    }
    const double cpu = cpu_seconds() - cpu0;
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();

    std::vector<double> ms;
    for (std::size_t i = 1; i < stamps.size(); ++i) {
        ms.push_back(std::chrono::duration<double, std::milli>(stamps[i] - stamps[i - 1]).count());
    }
    double mean = 0;
    for (double m : ms) {
        mean += m;
    }
    mean /= static_cast<double>(ms.size());
    double var = 0;
    double lo = 1e9;
    double hi = 0;
    for (double m : ms) {
        var += (m - mean) * (m - mean);
        lo = std::min(lo, m);
        hi = std::max(hi, m);
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const auto pct = [&](double p) { return sorted[static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1))]; };
    const auto outside = std::count_if(ms.begin(), ms.end(), [&](double m) { return std::abs(m - 1000.0 / cli.fps) > 2.0; });
    std::printf("present intervals: median %.3f ms, 1st percentile %.3f, 99th percentile %.3f; %td of %zu more than 2 ms "
                "off the target\n",
                pct(0.5), pct(0.01), pct(0.99), outside, ms.size());
    std::printf("host frames %zu in %.2f s wall; process CPU %.2f s = %.1f%% of one core\n", stamps.size(), wall, cpu,
                100.0 * cpu / wall);
    std::printf("present intervals: mean %.3f ms, standard deviation %.3f ms, min %.3f, max %.3f (%zu intervals)\n",
                mean, std::sqrt(var / static_cast<double>(ms.size())), lo, hi, ms.size());

    // The device's stream must be an unbroken prefix of all the sound the same frames produced.
    if (const char* file = std::getenv("SDL_DISKAUDIOFILE")) {
        Player again;
        again.load_disc(*cli.disc);
        std::vector<float> expected;
        for (std::size_t i = 0; i < stamps.size(); ++i) {
            again.step_frame();
            const auto s = to_float_samples(again.take_audio_samples(), cli.volume / 100.0);
            expected.insert(expected.end(), s.begin(), s.end());
        }
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<float> captured(bytes.size() / sizeof(float));
        std::memcpy(captured.data(), bytes.data(), captured.size() * sizeof(float));
        const auto got = nonzero(captured);
        const auto want = nonzero(expected);
        const bool prefix = got.size() <= want.size() && std::equal(got.begin(), got.end(), want.begin());
        std::printf("audio: %zu non-zero samples reached the device of %zu produced; unbroken prefix: %s\n",
                    got.size(), want.size(), prefix ? "yes (no buffer dropped)" : "NO (a buffer was dropped)");
    }
    return 0;
}
