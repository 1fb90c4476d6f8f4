/*
 * Maps host keys and pad buttons to window actions from one fixed table. A remapped key loses its
 * hotkey for the reader's whole life: hotkeys_off and the HotkeyReader constructor split the table
 * with the same test, so what is reported as off and what the reader acts on cannot disagree. Each
 * read turns queued presses into actions in order, adds pad buttons that have just gone down, and
 * samples fast-forward as a held state.
 */
#include "app/window/hotkeys.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace marvex {
namespace {

// Two rows may share an action, so remapping P still leaves the Pause key pausing. Row order is
// also the order in which switched-off hotkeys are listed.
constexpr std::array<HotkeyBinding, 11> kHotkeys{{
    {HostKey::P, false, HotkeyAction::Pause, "P"},
    {HostKey::Pause, false, HotkeyAction::Pause, "Pause"},
    {HostKey::N, false, HotkeyAction::FrameAdvance, "N"},
    {HostKey::Tab, false, HotkeyAction::FastForward, "Tab"},
    {HostKey::F5, false, HotkeyAction::QuickSave, "F5"},
    {HostKey::F9, false, HotkeyAction::QuickLoad, "F9"},
    {HostKey::F6, false, HotkeyAction::PreviousSlot, "F6"},
    {HostKey::F7, false, HotkeyAction::NextSlot, "F7"},
    {HostKey::F11, false, HotkeyAction::Fullscreen, "F11"},
    {HostKey::Enter, true, HotkeyAction::Fullscreen, "Alt+Enter"},
    {HostKey::F12, false, HotkeyAction::Screenshot, "F12"},
}};

bool bound_by(const HotkeyBinding& binding, std::span<const Remapping> remappings)
{
    // Only the key is compared, not with_alt: remapping Enter also drops Alt+Enter.
    return std::any_of(remappings.begin(), remappings.end(), [&](const Remapping& r) { return r.key == binding.key; });
}

bool alt_down(const KeyState& keys)
{
    return keys.is_key_down(HostKey::LeftAlt) || keys.is_key_down(HostKey::RightAlt);
}

} // namespace

std::string_view action_name(HotkeyAction action)
{
    switch (action) {
    case HotkeyAction::Pause:
        return "pause";
    case HotkeyAction::FrameAdvance:
        return "frame advance";
    case HotkeyAction::FastForward:
        return "fast-forward";
    case HotkeyAction::QuickSave:
        return "quick save";
    case HotkeyAction::QuickLoad:
        return "quick load";
    case HotkeyAction::PreviousSlot:
        return "previous slot";
    case HotkeyAction::NextSlot:
        return "next slot";
    case HotkeyAction::Fullscreen:
        return "fullscreen";
    case HotkeyAction::Screenshot:
        return "screenshot";
    }
    return {};
}

std::span<const HotkeyBinding> default_hotkeys()
{
    return kHotkeys;
}

std::vector<HotkeyBinding> hotkeys_off(std::span<const Remapping> remappings)
{
    std::vector<HotkeyBinding> off;
    std::copy_if(kHotkeys.begin(), kHotkeys.end(), std::back_inserter(off),
                 [&](const HotkeyBinding& b) { return bound_by(b, remappings); });
    return off;
}

std::optional<std::string> hotkeys_off_line(std::span<const Remapping> remappings)
{
    const std::vector<HotkeyBinding> off = hotkeys_off(remappings);
    if (off.empty()) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    names.reserve(off.size());
    for (const HotkeyBinding& b : off) {
        names.push_back(fmt::format("{} ({})", b.label, action_name(b.action)));
    }
    return fmt::format("hotkeys off (their keys drive console buttons through --remap): {}", fmt::join(names, ", "));
}

HotkeyReader::HotkeyReader(std::span<const Remapping> remappings)
{
    std::copy_if(kHotkeys.begin(), kHotkeys.end(), std::back_inserter(m_on),
                 [&](const HotkeyBinding& b) { return !bound_by(b, remappings); });
}

HotkeyInput HotkeyReader::read(std::span<const HostKey> presses, const KeyState& keys, const PadHotkeys& pad)
{
    HotkeyInput input;
    const auto active = [&](const HotkeyBinding& b) { return !b.with_alt || alt_down(keys); };
    for (const HotkeyBinding& b : m_on) {
        // Fast-forward follows the key's present state, not its presses, so it ends on the first
        // read after release.
        if (b.action == HotkeyAction::FastForward) {
            input.fast_forward = input.fast_forward || (keys.is_key_down(b.key) && active(b));
        }
    }
    // Every press acts, in order: taps that came within one host frame are not merged, and their
    // order decides (F7 F5 saves to the next slot, F5 F7 to this one).
    for (const HostKey key : presses) {
        // Enter pressed without Alt matches no row and is skipped. Rows without with_alt ignore
        // Alt, so Alt+F5 still saves.
        const auto bound = std::find_if(m_on.begin(), m_on.end(), [&](const HotkeyBinding& b) {
            return b.key == key && b.action != HotkeyAction::FastForward && active(b);
        });
        if (bound != m_on.end()) {
            input.pressed.push_back(bound->action);
        }
    }
    // Pad buttons come as states, not presses, so acting takes up at the last read and down at
    // this one: guide held over ten reads pauses once. These actions follow the keyboard's.
    const auto went_down = [](bool now, bool before) { return now && !before; };
    if (went_down(pad.guide, m_pad_was.guide)) {
        input.pressed.push_back(HotkeyAction::Pause);
    }
    if (went_down(pad.right_shoulder, m_pad_was.right_shoulder)) {
        input.pressed.push_back(HotkeyAction::QuickSave);
    }
    if (went_down(pad.left_shoulder, m_pad_was.left_shoulder)) {
        input.pressed.push_back(HotkeyAction::QuickLoad);
    }
    input.fast_forward = input.fast_forward || past_half_way(pad.right_trigger);
    // Stored only after the comparisons above; any earlier, now and before would be equal and no
    // pad button would act.
    m_pad_was = pad;
    return input;
}

bool HotkeyReader::hides_from_console(HostKey key, const KeyState& keys) const
{
    // Looks only at m_on, so a remapped Enter reaches the console even with Alt held.
    return std::any_of(m_on.begin(), m_on.end(),
                       [&](const HotkeyBinding& b) { return b.with_alt && b.key == key && alt_down(keys); });
}

} // namespace marvex
