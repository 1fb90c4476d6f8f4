/*
 * Carries out interactive commands against the read position, the video decoder and the held
 * buttons. A command sector is decoded into seven destinations, then its kind picks the handler:
 * jumps move reading at once, while a choice stores its destinations and stops reading. From then
 * on each host frame goes through the waiting step, which ends the choice by a held button or by
 * the time-out. The state kept between calls is the pending choice, its frame count, the time-out
 * destination and the loop exit request. Moves to a new destination share one helper, which also
 * resets the video.
 */
#include "core/player/command_interpreter.hpp"

#include "core/common/log.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace marvex {
namespace {

// The index of the first held button in choice order, or none.
std::optional<std::size_t> first_held_choice(const ButtonSet& held)
{
    // With up and a both held this gives 1, since up comes before a in choice order; select alone
    // gives none.
    for (std::size_t i = 0; i < kChoiceButtons.size(); ++i) {
        if (held[kChoiceButtons[i]]) {
            return i;
        }
    }
    return std::nullopt;
}

// Destination `index` of a command payload; the caller has checked the payload length.
Destination decode_destination(std::span<const std::uint8_t> payload, std::size_t index, const SectorStream& stream)
{
    const std::size_t at = destination_offset(index);
    const auto lba = msf_to_lba(Msf{payload[at], payload[at + 1], payload[at + 2]});
    // Bytes that form no usable disc time give LBA 0 marked invalid, whereas a well-formed time
    // that the stream may not play keeps its LBA for reference.
    if (!lba) {
        return Destination{false, 0};
    }
    return Destination{stream.playable(*lba), *lba};
}

} // namespace

Destinations decode_destinations(std::span<const std::uint8_t> payload, const SectorStream& stream)
{
    Destinations dest{};
    for (std::size_t i = 0; i < kDestinationCount; ++i) {
        dest[i] = decode_destination(payload, i, stream);
    }
    return dest;
}

std::optional<LBA> button_jump_target(const Destinations& dest, std::optional<std::size_t> held)
{
    // An unusable destination falls straight back to destination 0, never to another held button.
    // With up held, destination 1 invalid and destination 0 at 5000, the result is 5000.
    if (held && dest[*held].valid) {
        return dest[*held].lba;
    }
    if (dest[0].valid) {
        return dest[0].lba;
    }
    return std::nullopt;
}

std::optional<LBA> choice_timeout_target(const Destination& timeout, const Destinations& choice,
                                         const SectorStream& stream)
{
    // The valid flag dates from when the command was decoded, and this destination may come from a
    // much earlier command, so the stream is asked again before it is used.
    if (timeout.valid && stream.playable(timeout.lba)) {
        return timeout.lba;
    }
    if (choice[0].valid && stream.playable(choice[0].lba)) {
        return choice[0].lba;
    }
    return std::nullopt;
}

CommandOutcome CommandInterpreter::execute(const SectorPacket& packet, CommandTarget target)
{
    // This check must come before decoding, which indexes the payload without any bounds test of
    // its own.
    if (packet.payload.size() < kMinCommandBytes) {
        player_log()->warn("short F2 command at LBA {}", packet.lba);
        return CommandOutcome::Continue;
    }
    const Destinations dest = decode_destinations(packet.payload, target.stream);
    const std::uint8_t code = packet.payload[kCommandCodeByte];
    switch (command_kind(code, packet.payload[kCommandArgumentByte])) {
    case CommandKind::NoOperation:
        return CommandOutcome::Continue;
    case CommandKind::Jump:
        return execute_jump(packet.lba, dest[0], target);
    case CommandKind::Choice:
        return execute_choice(packet.lba, dest, target);
    case CommandKind::ButtonJump:
        return execute_button_jump(packet.lba, dest, target);
    // The destination outlives this command: it serves every later choice until another such
    // command replaces or clears it, or a state is restored.
    case CommandKind::SetTimeout:
        m_state.timeout_destination = dest[0]; // an invalid destination clears it
        if (dest[0].valid) {
            player_log()->debug("F2 time-out destination at LBA {}: {}", packet.lba, dest[0].lba);
        } else {
            player_log()->debug("F2 time-out destination at LBA {}: cleared", packet.lba);
        }
        return CommandOutcome::Continue;
    case CommandKind::Unknown:
        break;
    }
    player_log()->warn("unknown F2 command {:#04x} at LBA {}", static_cast<unsigned>(code), packet.lba);
    return CommandOutcome::Continue;
}

CommandOutcome CommandInterpreter::execute_jump(LBA command_lba, Destination target, CommandTarget& to)
{
    if (!target.valid) {
        player_log()->warn("F2 jump without valid destination at LBA {}", command_lba);
        return CommandOutcome::Continue;
    }
    // Sectors after the command may already have been read in this step and will be dropped, so
    // reading is first set to go on just after the command. A loop exit relies on this position.
    to.stream.resume_after(command_lba);
    // A backward (or same-place) jump closes a loop; a button held now or pressed since the loop
    // began leaves it, and reading goes on right after the command instead.
    const bool backward = jumps_back(command_lba, target.lba);
    // For a command at 1000, a destination of 1000 or 999 can be left by a button, but 1001 is
    // always jumped to. Any held button counts here, select included, unlike in a choice.
    if (backward && (to.held.any() || m_state.loop_exit_requested)) {
        player_log()->debug("F2 loop exit at LBA {}: {}, the jump back to {} is skipped", command_lba,
                            to.held.any() ? "a button is held" : "a button was pressed during the loop", target.lba);
        // One press leaves one loop: without this reset the next backward jump would be skipped
        // too. A forward jump does not clear the request.
        m_state.loop_exit_requested = false;
        to.video.reset();
    } else if (jump_to(target.lba, to)) {
        player_log()->debug("F2 jump at LBA {} \u2192 {}", command_lba, target.lba);
    }
    // Returned even when the stream refused the jump, because the read position was still set to
    // just after the command.
    return CommandOutcome::Moved;
}

CommandOutcome CommandInterpreter::execute_choice(LBA command_lba, const Destinations& dest, CommandTarget& to)
{
    const bool any_valid = std::any_of(dest.begin(), dest.end(), [](const Destination& d) { return d.valid; });
    // One usable destination is enough to wait. The invalid ones are stored as well, so that the
    // array index still matches the button order.
    if (!any_valid) {
        player_log()->warn("F2 choice without valid destinations at LBA {}", command_lba);
        return CommandOutcome::Continue;
    }
    to.stream.resume_after(command_lba);
    // Storing the destinations is what makes waiting() true. The count restarts so that each
    // choice gets its full waiting time.
    m_state.pending_choice = dest;
    m_state.wait_frames = 0;
    // The list of offered buttons is built only when it will be logged.
    if (player_log()->should_log(spdlog::level::debug)) {
        std::string offered;
        for (std::size_t i = 0; i < kDestinationCount; ++i) {
            if (dest[i].valid) {
                offered += fmt::format("{}{} \u2192 {}", offered.empty() ? "" : ", ", button_name(kChoiceButtons[i]),
                                       dest[i].lba);
            }
        }
        player_log()->debug("F2 choice armed at LBA {}: {}", command_lba, offered);
    }
    return CommandOutcome::Waiting;
}

CommandOutcome CommandInterpreter::execute_button_jump(LBA command_lba, const Destinations& dest, CommandTarget& to)
{
    // The buttons are sampled once, at the command; unlike a choice, this never waits for a press.
    const auto held = first_held_choice(to.held);
    const std::optional<LBA> picked = button_jump_target(dest, held);
    const bool fell_back = held && !dest[*held].valid;
    if (!picked) {
        player_log()->warn("F2 64 without valid destination at LBA {}", command_lba);
        return CommandOutcome::Continue;
    }
    to.stream.resume_after(command_lba);
    if (jump_to(*picked, to)) {
        const std::string why = !held ? std::string("no choice button held")
                                      : fmt::format("{} held{}", button_name(kChoiceButtons[*held]),
                                                    fell_back ? ", its destination unusable" : "");
        player_log()->debug("F2 button jump at LBA {}: {} \u2192 {}", command_lba, why, *picked);
    }
    return CommandOutcome::Moved;
}

CommandOutcome CommandInterpreter::wait_for_choice(CommandTarget target)
{
    // Presses made before or during a choice must not skip a loop that starts after it.
    m_state.loop_exit_requested = false;
    // Only the first held button counts: when its destination is unusable, later ones are not tried.
    if (const auto held = first_held_choice(target.held)) {
        // The pending choice is dereferenced unchecked, so this step may be called only while
        // waiting() is true.
        const Destination d = (*m_state.pending_choice)[*held];
        if (d.valid && jump_to(d.lba, target)) {
            player_log()->debug("F2 choice answered by {} after {} frames \u2192 {}",
                                button_name(kChoiceButtons[*held]), m_state.wait_frames, d.lba);
            m_state.pending_choice.reset();
            m_state.wait_frames = 0;
            return CommandOutcome::Moved;
        }
    }
    // A frame counts even when a button is held, if its destination is unusable or the jump was
    // refused. The first 299 such steps keep waiting and the 300th takes the time-out.
    ++m_state.wait_frames;
    if (m_state.wait_frames < kChoiceTimeoutSteps) {
        return CommandOutcome::Waiting;
    }
    return choice_timeout(target);
}

// The time-out target: the 0x80 destination when usable, else the choice's destination 0.
CommandOutcome CommandInterpreter::choice_timeout(CommandTarget& to)
{
    const std::optional<LBA> target =
        choice_timeout_target(m_state.timeout_destination, *m_state.pending_choice, to.stream);
    if (!target) {
        player_log()->warn("F2 choice timeout has no valid target after {} frames", m_state.wait_frames);
        m_state.wait_frames = kChoiceTimeoutSteps; // every later waiting step warns again, showing 301
        return CommandOutcome::Waiting;
    }
    player_log()->info("F2 choice timeout after {} frames \u2192 {}", m_state.wait_frames, *target);
    // A refused jump leaves the choice pending and the count at its limit or beyond, so the next
    // step tries again, and a button can still answer meanwhile.
    if (!jump_to(*target, to)) {
        return CommandOutcome::Waiting;
    }
    m_state.pending_choice.reset();
    m_state.wait_frames = 0;
    return CommandOutcome::Moved;
}

// A jump empties the picture being collected and the pictures not yet shown; the frame cache,
// the sound and the counters stay.
bool CommandInterpreter::jump_to(LBA lba, CommandTarget& to)
{
    // The stream moves first, so a refused jump leaves the picture being collected and those not
    // yet shown untouched.
    if (!to.stream.jump(lba)) {
        return false;
    }
    to.video.reset();
    return true;
}

} // namespace marvex
