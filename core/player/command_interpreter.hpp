#pragma once
// The interactive commands: jumps, loops, choices, button jumps and the choice time-out.
#include "core/common/interactive_command.hpp"
#include "core/player/buttons.hpp"
#include "core/player/sector_stream.hpp"
#include "core/video/video_decoder.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace marvex {

// A destination of an interactive command; an invalid one keeps its decoded LBA but is never used.
struct Destination {
    bool valid = false;
    LBA lba = 0;
};
using Destinations = std::array<Destination, kDestinationCount>;

// Buttons in the order in which they own the destinations 0 to 6 of a choice or a button jump
// (select has none); when several are held, the first in this order counts.
inline constexpr std::array<PlaydiaButton, kDestinationCount> kChoiceButtons{
    PlaydiaButton::Start, PlaydiaButton::Up, PlaydiaButton::Down, PlaydiaButton::Left,
    PlaydiaButton::Right, PlaydiaButton::A,  PlaydiaButton::B,
};

// A choice left unanswered for this many host frames goes to its time-out destination.
inline constexpr std::uint32_t kChoiceTimeoutSteps = 300;

// The seven destinations of a command payload of at least kMinCommandBytes bytes; each is valid
// when `stream` may play it.
Destinations decode_destinations(std::span<const std::uint8_t> payload, const SectorStream& stream);

// A jump whose destination is at or before the command closes a loop, which a button leaves.
constexpr bool jumps_back(LBA command_lba, LBA destination)
{
    return destination <= command_lba;
}

// Where a button jump goes with the choice button `held` (an index into kChoiceButtons) or none
// held: that button's destination, else destination 0; none when that is invalid too.
std::optional<LBA> button_jump_target(const Destinations& dest, std::optional<std::size_t> held);

// Where a choice's time-out goes: the time-out destination when usable, else the choice's
// destination 0; none when neither is.
std::optional<LBA> choice_timeout_target(const Destination& timeout, const Destinations& choice,
                                         const SectorStream& stream);

// What a command, or a waiting step, did to reading.
enum class CommandOutcome : std::uint8_t {
    Continue, // nothing moved: reading goes on with the next sector
    Moved,    // the read position changed: the rest of the sectors read in this step are dropped
    Waiting,  // a choice is pending: reading stops until it ends
};

struct CommandState {
    Destination timeout_destination;
    std::optional<Destinations> pending_choice; // present while waiting
    std::uint32_t wait_frames = 0;
    bool loop_exit_requested = false; // a button was pressed while a loop ran
};

// The pieces a command acts on: the read position, the video decoder it resets, the buttons
// held now.
struct CommandTarget {
    SectorStream& stream;
    VideoDecoder& video;
    const ButtonSet& held;
};

class CommandInterpreter {
public:
    // Carries out one command sector; the caller has given it to the video path already.
    CommandOutcome execute(const SectorPacket& packet, CommandTarget target);

    bool waiting() const { return m_state.pending_choice.has_value(); }
    // One host frame of waiting for the pending choice: `Moved` when a held button or the
    // time-out ended it with a jump (the step goes on reading from there), else `Waiting`.
    CommandOutcome wait_for_choice(CommandTarget target);
    // A new press while no choice is pending: the next backward jump is a loop exit.
    void note_press() { m_state.loop_exit_requested = true; }

    const CommandState& state() const { return m_state; }
    void restore(const CommandState& state) { m_state = state; }

private:
    CommandOutcome execute_jump(LBA command_lba, Destination target, CommandTarget& to);
    CommandOutcome execute_choice(LBA command_lba, const Destinations& dest, CommandTarget& to);
    CommandOutcome execute_button_jump(LBA command_lba, const Destinations& dest, CommandTarget& to);
    CommandOutcome choice_timeout(CommandTarget& to);
    static bool jump_to(LBA lba, CommandTarget& to);

    CommandState m_state;
};

} // namespace marvex
