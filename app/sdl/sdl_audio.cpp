// The SDL side of the audio output: the default device with SDL's queue of audio.
#include "app/sdl/sdl_audio.hpp"

#include "core/common/log.hpp"

#include <SDL.h>

#include <deque>

namespace marvex {
namespace {

constexpr std::uint32_t kFrameBytes = kOutputChannels * sizeof(float);

// A queue over SDL's queued-audio device. SDL reports only the bytes still queued, so the sizes of
// the appended buffers are remembered in order: the bytes the device has taken are the oldest
// ones, and a buffer stops being pending once all of its bytes are gone.
class SdlAudioQueue final : public AudioQueue {
public:
    explicit SdlAudioQueue(SDL_AudioDeviceID device) : m_device(device) {}
    ~SdlAudioQueue() override
    {
        SDL_CloseAudioDevice(m_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    SdlAudioQueue(const SdlAudioQueue&) = delete;
    SdlAudioQueue& operator=(const SdlAudioQueue&) = delete;

    std::size_t pending_buffers() override
    {
        const std::uint64_t queued = SDL_GetQueuedAudioSize(m_device);
        std::uint64_t taken = m_pending_bytes > queued ? m_pending_bytes - queued : 0;
        while (!m_sizes.empty() && m_sizes.front() <= taken) {
            taken -= m_sizes.front();
            m_pending_bytes -= m_sizes.front();
            m_sizes.pop_front();
        }
        return m_sizes.size();
    }

    std::size_t queued_frames() override { return SDL_GetQueuedAudioSize(m_device) / kFrameBytes; }

    void append(std::vector<float> samples) override
    {
        const auto bytes = static_cast<std::uint32_t>(samples.size() * sizeof(float));
        if (bytes == 0 || SDL_QueueAudio(m_device, samples.data(), bytes) != 0) {
            return;
        }
        m_sizes.push_back(bytes);
        m_pending_bytes += bytes;
    }

    void set_playing(bool playing) override { SDL_PauseAudioDevice(m_device, playing ? 0 : 1); }

    void clear() override
    {
        SDL_ClearQueuedAudio(m_device);
        m_sizes.clear();
        m_pending_bytes = 0;
    }

private:
    SDL_AudioDeviceID m_device;
    std::deque<std::uint64_t> m_sizes; // bytes of each pending buffer, oldest first
    std::uint64_t m_pending_bytes = 0; // sum of m_sizes
};

} // namespace

std::optional<AudioOutput> init_audio(std::uint8_t volume, std::chrono::milliseconds latency)
{
    if (volume == 0) {
        return std::nullopt;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        named_logger(kLogMain)->warn("audio unavailable: {}", SDL_GetError());
        return std::nullopt;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kOutputSampleRate);
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(kOutputChannels);
    want.samples = 1024;
    // No allowed changes: SDL converts the queued stream to the device's own format. The device
    // opens stopped; the output starts it once enough sound is queued.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0) {
        named_logger(kLogMain)->warn("audio unavailable: {}", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return std::nullopt;
    }
    return std::optional<AudioOutput>(std::in_place, std::make_unique<SdlAudioQueue>(device), volume / 100.0, latency,
                                      system_monotonic_clock());
}

} // namespace marvex
