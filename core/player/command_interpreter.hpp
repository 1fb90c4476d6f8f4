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
