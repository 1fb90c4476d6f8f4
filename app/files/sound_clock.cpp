#include "app/files/sound_clock.hpp"

namespace marvex {

std::uint64_t SoundClock::silence_after_host_frame(std::uint64_t player_values)
{
    m_written += player_values;
    ++m_host_frames;
    if (player_values > 0) {
        m_dry = false;
    }
    const std::uint64_t pictures = m_host_frames * kValuesPerHostFrame;
    // Written as W + lag < P so that nothing underflows while the sound runs ahead.
    if (m_written + kMaxLag < pictures || (m_dry && m_written < pictures)) {
        const std::uint64_t silence = pictures - m_written;
        m_written = pictures;
        m_dry = true;
        return silence;
    }
    return 0;
}

} // namespace marvex
