// Interactive command sectors: jumps, loops, choices, button jumps and the choice time-out.
#include "core/player/player.hpp"

#include "core/common/log.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>

namespace marvex {
namespace {

constexpr std::size_t kDestinations = 7;
constexpr std::size_t kMinCommandBytes = 31;
constexpr std::uint32_t kChoiceTimeoutSteps = 300;
constexpr std::uint32_t kLeadIn = 150; // sectors before LBA 0 in minute/second/frame addresses

// Buttons in the order in which they own the destinations 0 to 6 of a choice; select has none.
constexpr std::array<PlaydiaButton, kDestinations> kChoiceButtons{
    PlaydiaButton::Start, PlaydiaButton::Up, PlaydiaButton::Down, PlaydiaButton::Left,
    PlaydiaButton::Right, PlaydiaButton::A,  PlaydiaButton::B,
};

// The index of the first held button in choice order, or none.
std::optional<std::size_t> first_held_choice(const ButtonSet& held)
{
    for (std::size_t i = 0; i < kChoiceButtons.size(); ++i) {
        if (held[kChoiceButtons[i]]) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace

// Destination i sits at bytes 3 + 4i to 5 + 4i as plain (not BCD) minute, second and frame
// numbers; frames count five sectors each. The caller has checked the payload length.
Destination Player::decode_destination(std::span<const std::uint8_t> payload, std::size_t index) const
{
    const std::size_t at = 3 + 4 * index;
    // At most 255 x 4500 + 255 x 75 + 255 x 5: far below 2^32.
    const std::uint32_t v =
        std::uint32_t{payload[at]} * 4500 + std::uint32_t{payload[at + 1]} * 75 + std::uint32_t{payload[at + 2]} * 5;
    if (v < kLeadIn) {
        return Destination{false, 0};
    }
    const LBA lba = v - kLeadIn;
    return Destination{is_playable(lba), lba};
}

bool Player::execute_command(const SectorPacket& packet)
{
    if (packet.payload.size() < kMinCommandBytes) {
        player_log()->warn("short F2 command at LBA {}", packet.lba);
        return false;
    }
    Destinations dest{};
    for (std::size_t i = 0; i < kDestinations; ++i) {
        dest[i] = decode_destination(packet.payload, i);
    }
    const std::uint8_t code = packet.payload[1];
    switch (code) {
    case 0x40:
    case 0x60:
    case 0x90:
    case 0xA0:
        if (code == 0xA0 && packet.payload[2] == 0xF0) {
            return false; // no operation
        }
        return execute_jump(packet.lba, dest[0]);
    case 0x44:
    case 0x50:
        return execute_choice(packet.lba, dest);
    case 0x64:
        return execute_button_jump(packet.lba, dest);
    case 0x80:
        m_timeout_destination = dest[0]; // an invalid destination clears it
        if (dest[0].valid) {
            player_log()->debug("F2 time-out destination at LBA {}: {}", packet.lba, dest[0].lba);
        } else {
            player_log()->debug("F2 time-out destination at LBA {}: cleared", packet.lba);
        }
        return false;
    default:
        player_log()->warn("unknown F2 command {:#04x} at LBA {}", static_cast<unsigned>(code), packet.lba);
        return false;
    }
}

bool Player::execute_jump(LBA command_lba, Destination target)
{
    if (!target.valid) {
        player_log()->warn("F2 jump without valid destination at LBA {}", command_lba);
        return false;
    }
    resume_after(command_lba);
    // A backward (or same-place) jump closes a loop; a button held now or pressed since the loop
    // began leaves it, and reading goes on right after the command instead.
    const bool backward = target.lba <= command_lba;
    if (backward && (m_held.any() || m_loop_exit_requested)) {
        player_log()->debug("F2 loop exit at LBA {}: {}, the jump back to {} is skipped", command_lba,
                            m_held.any() ? "a button is held" : "a button was pressed during the loop", target.lba);
        m_loop_exit_requested = false;
        reset_video();
    } else if (jump_to(target.lba)) {
        player_log()->debug("F2 jump at LBA {} \u2192 {}", command_lba, target.lba);
    }
    return true;
}

bool Player::execute_choice(LBA command_lba, const Destinations& dest)
{
    const bool any_valid = std::any_of(dest.begin(), dest.end(), [](const Destination& d) { return d.valid; });
    if (!any_valid) {
        player_log()->warn("F2 choice without valid destinations at LBA {}", command_lba);
        return false;
    }
    resume_after(command_lba);
    m_pending_choice = dest;
    m_wait_frames = 0;
    if (player_log()->should_log(spdlog::level::debug)) {
        std::string offered;
        for (std::size_t i = 0; i < kDestinations; ++i) {
            if (dest[i].valid) {
                offered += fmt::format("{}{} \u2192 {}", offered.empty() ? "" : ", ", button_name(kChoiceButtons[i]),
                                       dest[i].lba);
            }
        }
        player_log()->debug("F2 choice armed at LBA {}: {}", command_lba, offered);
    }
    return true;
}

bool Player::execute_button_jump(LBA command_lba, const Destinations& dest)
{
    const auto held = first_held_choice(m_held);
    Destination picked = held ? dest[*held] : dest[0];
    const bool fell_back = !picked.valid;
    if (fell_back) {
        picked = dest[0];
    }
    if (!picked.valid) {
        player_log()->warn("F2 64 without valid destination at LBA {}", command_lba);
        return false;
    }
    resume_after(command_lba);
    if (jump_to(picked.lba)) {
        const std::string why = !held ? std::string("no choice button held")
                                      : fmt::format("{} held{}", button_name(kChoiceButtons[*held]),
                                                    fell_back ? ", its destination unusable" : "");
        player_log()->debug("F2 button jump at LBA {}: {} \u2192 {}", command_lba, why, picked.lba);
    }
    return true;
}

bool Player::wait_for_choice()
{
    m_loop_exit_requested = false;
    // Only the first held button counts: when its destination is unusable, later ones are not tried.
    if (const auto held = first_held_choice(m_held)) {
        const Destination& d = (*m_pending_choice)[*held];
        if (d.valid && jump_to(d.lba)) {
            player_log()->debug("F2 choice answered by {} after {} frames \u2192 {}",
                                button_name(kChoiceButtons[*held]), m_wait_frames, d.lba);
            m_pending_choice.reset();
            m_wait_frames = 0;
            return false;
        }
    }
    ++m_wait_frames;
    if (m_wait_frames < kChoiceTimeoutSteps) {
        return true;
    }
    return choice_timeout();
}

// The time-out target: the 0x80 destination when usable, else the choice's destination 0.
bool Player::choice_timeout()
{
    const Destinations& choice = *m_pending_choice;
    std::optional<LBA> target;
    if (m_timeout_destination.valid && is_playable(m_timeout_destination.lba)) {
        target = m_timeout_destination.lba;
    } else if (choice[0].valid && is_playable(choice[0].lba)) {
        target = choice[0].lba;
    }
    if (!target) {
        player_log()->warn("F2 choice timeout has no valid target after {} frames", m_wait_frames);
        m_wait_frames = kChoiceTimeoutSteps; // every later waiting step warns again, showing 301
        return true;
    }
    player_log()->info("F2 choice timeout after {} frames \u2192 {}", m_wait_frames, *target);
    if (!jump_to(*target)) {
        return true;
    }
    m_pending_choice.reset();
    m_wait_frames = 0;
    return false;
}

bool Player::jump_to(LBA lba)
{
    if (!has_stream()) {
        return false;
    }
    if (!is_playable(lba)) {
        if (m_disc->kind() == ImageKind::CueTracks) {
            player_log()->warn("F2 destination outside stream track: LBA {}", lba);
        } else {
            player_log()->warn("F2 destination outside disc: LBA {}", lba);
        }
        return false;
    }
    seek(lba);
    reset_video();
    m_end_reached = false;
    return true;
}

void Player::reset_video()
{
    m_video.reset();
}

} // namespace marvex
