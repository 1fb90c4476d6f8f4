// Whole-run figures of the window loop on a real SDL window (run it under Xvfb with
// SDL_AUDIODRIVER=disk and SDL_DISKAUDIOFILE set; bench/window_sound.sh does all of that): host
// frames per second and their drift, the spread of the intervals between presents, process CPU,
// the audio device's own clock, and the sound: gaps inserted after the start, frames dropped or
// repeated, and the latency (sound queued ahead of new sound when it arrives).
// usage: window_loop_bench DISC SECONDS [FPS [LATENCY_MS]]
//        window_loop_bench --check DISC DEVICE_FILE   (only the sound figures of an earlier run's
//                                                      device stream, at volume 100)
#include "app/audio/audio_output.hpp"
#include "app/files/presentation.hpp"
#include "app/logging.hpp"
#include "app/sdl/sdl_devices.hpp"
#include "app/sdl/sdl_window.hpp"
#include "app/window/window.hpp"
#include "app/window/window_loop.hpp"
#include "tests/support/stream_compare.hpp"

#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

using namespace marvex;
using Clock = std::chrono::steady_clock;

double cpu_seconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double seconds_between(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// What the bench sees of the run, frame by frame.
struct Observations {
    std::vector<Clock::time_point> presents;
    std::vector<double> present_ms; // time spent in the window's present (the X server's share)
    std::vector<double> leads_ms;   // queued sound when a frame brought new sound, device playing
    std::optional<std::pair<Clock::time_point, std::uintmax_t>> first_write, last_write; // device file
};

// The opened SDL audio device: the frontend keeps its id to itself, so look for it.
SDL_AudioDeviceID find_audio_device()
{
    for (SDL_AudioDeviceID id = 1; id < 64; ++id) {
        if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) {
            return id;
        }
    }
    return 0;
}

// Forwards to the real window, observes every present and asks to quit after `limit` presents.
class TimedWindow final : public Window {
public:
    TimedWindow(std::unique_ptr<Window> inner, std::size_t limit, const Player& player, Observations& seen)
        : m_inner(std::move(inner)), m_limit(limit), m_player(player), m_seen(seen)
    {
    }
    bool is_open() const override { return m_inner->is_open(); }
    bool is_key_down(HostKey key) const override
    {
        return key == HostKey::Escape ? m_seen.presents.size() >= m_limit : m_inner->is_key_down(key);
    }
    void make_topmost_at_origin() override { m_inner->make_topmost_at_origin(); }
    Result<void, std::string> present(std::span<const std::uint32_t> pixels) override
    {
        const auto before = Clock::now();
        auto r = m_inner->present(pixels);
        const auto now = Clock::now();
        m_seen.presents.push_back(now);
        m_seen.present_ms.push_back(std::chrono::duration<double, std::milli>(now - before).count());
        observe_audio(now);
        return r;
    }
    void wait_events(std::chrono::milliseconds timeout) override { m_inner->wait_events(timeout); }
    void set_message(std::string text) override { m_inner->set_message(std::move(text)); }
    Result<void, std::string> redraw() override { return m_inner->redraw(); }
    std::vector<HostKey> take_presses() override { return m_inner->take_presses(); }
    std::vector<std::filesystem::path> take_dropped_files() override { return m_inner->take_dropped_files(); }
    Result<void, std::string> set_fullscreen(bool on, ClientSize windowed) override
    {
        return m_inner->set_fullscreen(on, windowed);
    }

private:
    // The frontend hands this frame's sound to the device right after the present.
    void observe_audio(Clock::time_point now)
    {
        if (m_device == 0) {
            m_device = find_audio_device();
        }
        if (m_device != 0 && !m_player.audio_samples().empty() &&
            SDL_GetAudioDeviceStatus(m_device) == SDL_AUDIO_PLAYING) {
            m_seen.leads_ms.push_back(SDL_GetQueuedAudioSize(m_device) / (kOutputChannels * sizeof(float)) / 44.1);
        }
        if (const char* file = std::getenv("SDL_DISKAUDIOFILE")) {
            std::error_code error;
            const std::uintmax_t size = std::filesystem::file_size(file, error);
            if (!error && size > 0) {
                m_seen.last_write = {now, size};
                if (!m_seen.first_write) {
                    m_seen.first_write = m_seen.last_write;
                }
            }
        }
    }

    std::unique_ptr<Window> m_inner;
    std::size_t m_limit;
    const Player& m_player;
    Observations& m_seen;
    SDL_AudioDeviceID m_device = 0;
};

class TimedPlatform final : public WindowPlatform {
public:
    TimedPlatform(std::size_t limit, const Player& player, Observations& seen)
        : m_limit(limit), m_player(player), m_seen(seen)
    {
    }
    Result<ClientSize, std::string> primary_screen_size() override { return m_inner->primary_screen_size(); }
    Result<ScreenArea, std::string> usable_screen_area() override { return m_inner->usable_screen_area(); }
    Result<std::filesystem::path, std::string> user_data_folder() override { return m_inner->user_data_folder(); }
    Result<std::unique_ptr<Window>, std::string> create_window(const WindowSpec& window_spec) override
    {
        auto w = m_inner->create_window(window_spec);
        if (!w) {
            return w;
        }
        return std::unique_ptr<Window>(std::make_unique<TimedWindow>(std::move(*w), m_limit, m_player, m_seen));
    }

private:
    std::unique_ptr<WindowPlatform> m_inner = sdl_window_platform();
    std::size_t m_limit;
    const Player& m_player;
    Observations& m_seen;
};

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

void report_frames(const Observations& seen, std::uint32_t fps, double wall, double cpu)
{
    const auto& t = seen.presents;
    std::vector<double> ms;
    for (std::size_t i = 1; i < t.size(); ++i) {
        ms.push_back(std::chrono::duration<double, std::milli>(t[i] - t[i - 1]).count());
    }
    const double target = 1000.0 / std::max(fps, 1u);
    const auto outside = std::count_if(ms.begin(), ms.end(), [&](double m) { return std::abs(m - target) > 2.0; });
    const auto stalls = std::count_if(ms.begin(), ms.end(), [&](double m) { return m > 2.0 * target; });
    // Counted from the 31st present: the first ones wait for the window to come up.
    const std::size_t from = t.size() > 60 ? 30 : 0;
    const double span = seconds_between(t[from], t.back());
    std::printf("host frames: %zu presented; from the %zuth on, %zu in %.3f s = %.3f frames/s (target %u)\n", t.size(),
                from + 1, t.size() - 1 - from, span, static_cast<double>(t.size() - 1 - from) / span, fps);
    for (const std::size_t n : {std::size_t{900}, std::size_t{1740}}) {
        if (t.size() > from + n) {
            const double expected = static_cast<double>(n) / std::max(fps, 1u);
            const double took = seconds_between(t[from], t[from + n]);
            std::printf("  %zu frames took %.3f s (%+.3f %% against %.1f s)\n", n, took,
                        100.0 * (took / expected - 1.0), expected);
        }
    }
    std::printf("present intervals: median %.3f ms, 1st percentile %.3f, 99th percentile %.3f, max %.3f; %td of "
                "%zu more than 2 ms off the target\n",
                percentile(ms, 0.5), percentile(ms, 0.01), percentile(ms, 0.99), percentile(ms, 1.0), outside,
                ms.size());
    std::printf("stalls (more than two frame durations between presents): %td; time in present (window and X "
                "server, including the window's own limiter): median %.3f ms, 99th percentile %.3f, max %.3f\n",
                stalls, percentile(seen.present_ms, 0.5), percentile(seen.present_ms, 0.99),
                percentile(seen.present_ms, 1.0));
    std::printf("process CPU: %.2f s in %.2f s wall = %.1f %% of one core\n", cpu, wall, 100.0 * cpu / wall);
}

std::vector<float> read_floats(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}

// The sound of the disc's first host frames, as the device is given it: until `frames` host
// frames, or until the sound reaches `enough` frames.
std::vector<float> disc_sound(const std::filesystem::path& disc, double volume, std::size_t frames, std::size_t enough)
{
    Player player;
    player.load_disc(disc);
    std::vector<float> sent;
    for (std::size_t i = 0; i < frames && sent.size() / 2 < enough; ++i) {
        const StopReason status = player.step_frame();
        const auto s = to_float_samples(player.take_audio_samples(), volume);
        sent.insert(sent.end(), s.begin(), s.end());
        if (status != StopReason::Ok) {
            break;
        }
    }
    return sent;
}

// The device's stream against the sound that was sent to it (all of it: `whole_run`; else as much
// of the disc's sound as the stream can hold).
void report_stream(const std::vector<float>& played, const std::vector<float>& sent, bool whole_run)
{
    const test::StreamComparison c = test::compare_streams(played, sent);
    std::printf("sound: %zu gaps inserted after the start (%.1f ms in all); %zu frames dropped, %zu repeated, %zu "
                "foreign\n",
                c.gaps, static_cast<double>(c.gap_frames) / 44.1, c.skipped_frames, c.repeated_frames,
                c.unmatched_frames);
    if (whole_run) {
        std::printf("  the device played %.0f of the %zu frames produced (%.1f ms were still queued at the end)\n",
                    c.sent_position, sent.size() / 2, (static_cast<double>(sent.size() / 2) - c.sent_position) / 44.1);
    } else {
        std::printf("  the device played the disc's first %.0f frames\n", c.sent_position);
    }
}

void report_sound(const Observations& seen, const Cli& cli, std::size_t frames, const char* file)
{
    if (seen.first_write && seen.last_write && seen.last_write->first > seen.first_write->first) {
        const double rate = static_cast<double>(seen.last_write->second - seen.first_write->second) /
                            (kOutputChannels * sizeof(float)) /
                            seconds_between(seen.first_write->first, seen.last_write->first);
        std::printf("audio device clock: %.1f frames/s by the steady clock (%+.3f %% against 44100)\n", rate,
                    100.0 * (rate / 44100.0 - 1.0));
    }
    report_stream(read_floats(file), disc_sound(*cli.disc, cli.volume / 100.0, frames, SIZE_MAX), true);
    if (!seen.leads_ms.empty()) {
        double sum = 0.0;
        for (double v : seen.leads_ms) {
            sum += v;
        }
        std::printf("latency (sound queued ahead of each new sound, %zu arrivals): mean %.1f ms, min %.1f, 1st "
                    "percentile %.1f, 99th percentile %.1f, max %.1f (target %u; the device's own 1,024-frame "
                    "period, 23.2 ms, comes on top)\n",
                    seen.leads_ms.size(), sum / static_cast<double>(seen.leads_ms.size()),
                    percentile(seen.leads_ms, 0.0), percentile(seen.leads_ms, 0.01), percentile(seen.leads_ms, 0.99),
                    percentile(seen.leads_ms, 1.0), cli.audio_latency);
    }
}

// --check: a device stream recorded by another run (another build) of the same disc.
int check_only(const char* disc, const char* file)
{
    const std::vector<float> played = read_floats(file);
    if (played.empty()) {
        std::fprintf(stderr, "no sound in %s\n", file);
        return 1;
    }
    report_stream(played, disc_sound(disc, 1.0, SIZE_MAX, played.size() / 2 + 44100), false);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--check") == 0) {
        return check_only(argv[2], argv[3]);
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_loop_bench DISC SECONDS [FPS [LATENCY_MS]] | --check DISC DEVICE_FILE\n");
        return 2;
    }
    init_logging(false);
    Cli cli;
    cli.disc = argv[1];
    cli.fps = argc > 3 ? static_cast<std::uint32_t>(std::atoi(argv[3])) : 30;
    cli.audio_latency = argc > 4 ? static_cast<std::uint32_t>(std::atoi(argv[4])) : kDefaultAudioLatencyMs;
    const std::size_t frames = static_cast<std::size_t>(std::atof(argv[2]) * std::max(cli.fps, 1u));
    Player player;
    if (!player.load_disc(*cli.disc)) {
        std::fprintf(stderr, "cannot load %s\n", argv[1]);
        return 1;
    }
    Observations seen;
    TimedPlatform platform(frames, player, seen);
    const auto wall0 = Clock::now();
    const double cpu0 = cpu_seconds();
    if (auto r = run_window_on(cli, player, platform, *sdl_frontend_devices()); !r) {
        std::fprintf(stderr, "window run failed: %s\n", r.error().message.c_str());
        return 1;
    }
    const double cpu = cpu_seconds() - cpu0;
    const double wall = seconds_between(wall0, Clock::now());
    if (seen.presents.size() < 2) {
        std::fprintf(stderr, "the window showed fewer than two frames\n");
        return 1;
    }
    report_frames(seen, cli.fps, wall, cpu);
    if (const char* file = std::getenv("SDL_DISKAUDIOFILE")) {
        report_sound(seen, cli, seen.presents.size(), file);
    }
    return 0;
}
