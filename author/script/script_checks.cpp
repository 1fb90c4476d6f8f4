/*
 * Checks a parsed disc script in two stages. check_labels tests the label names alone;
 * check_script_sense then builds a Flow, which walks the items as a graph, and turns its findings
 * into one refusal or a list of warnings. Flow does its whole walk in the constructor: arrive
 * queues an item whenever something new is learnt about it, leave passes that on to the items that
 * can follow, and the queries only read the result. check_labels has to succeed first, since the
 * walk looks labels up without a test of its own.
 */
#include "author/script/script_checks.hpp"

#include <map>
#include <set>
#include <variant>

#include <fmt/format.h>

namespace marvex::author {
namespace {

// Negative, so it can share a set with item indexes, which start at 0.
constexpr int kNoTimeout = -1; // no time-out item has set a target yet

// The ways through the items: for each item, whether it is reached and which time-out items may
// have set the target a choice there would use.
class Flow {
public:
    explicit Flow(const DiscScript& script)
        : m_script(script), m_timeouts(script.items.size()), m_reached(script.items.size(), false),
          m_no_target(script.items.size(), false), m_some_target(script.items.size(), false)
    {
        // Labels are indexed before the walk starts, because a choice may name one that comes
        // later in the script.
        for (std::size_t i = 0; i < script.items.size(); ++i) {
            if (const auto* label = std::get_if<LabelItem>(&script.items[i])) {
                m_labels[label->name] = i;
            }
        }
        // The walk runs until nothing new turns up. It ends even when the script has loops: an
        // item is queued again only when its set of time-outs has grown, and that set can hold no
        // more than the item indexes and kNoTimeout. An empty script queues nothing.
        arrive(0, {kNoTimeout});
        while (!m_pending.empty()) {
            const std::size_t i = *m_pending.begin();
            m_pending.erase(m_pending.begin());
            leave(i);
        }
    }

    bool reached(std::size_t i) const { return m_reached[i]; }
    bool timeout_used(std::size_t i) const { return m_used_timeouts.count(static_cast<int>(i)) != 0; }
    // A choice with no time-out target on every way to it, or on some.
    bool no_target(std::size_t i) const { return m_no_target[i]; }
    bool target_on_some_ways(std::size_t i) const { return m_some_target[i]; }

private:
    void arrive(std::size_t i, const std::set<int>& timeouts)
    {
        if (i >= m_script.items.size()) {
            return; // past the last item the disc ends
        }
        const std::size_t before = m_timeouts[i].size();
        m_timeouts[i].insert(timeouts.begin(), timeouts.end());
        // If item 4 holds {-1}, arriving with {-1} again changes nothing, while arriving with {2}
        // makes it {-1, 2} and queues it again, so that the items after it learn of 2 as well.
        if (!m_reached[i] || m_timeouts[i].size() != before) {
            m_reached[i] = true;
            m_pending.insert(i);
        }
    }

    void go_to(const std::optional<std::string>& label, const std::set<int>& timeouts)
    {
        if (label) {
            arrive(m_labels.at(*label), timeouts);
        }
    }

    void leave(std::size_t i)
    {
        const std::set<int> timeouts = m_timeouts[i];
        const auto* cmd = std::get_if<CommandItem>(&m_script.items[i]);
        if (cmd == nullptr) {
            arrive(i + 1, timeouts);
            return;
        }
        switch (cmd->code) {
        case CommandCode::SetTimeout:
            // Replaces the set instead of adding to it: whatever was in force before, only this
            // item's target holds from here on.
            arrive(i + 1, {static_cast<int>(i)});
            return;
        case CommandCode::Jump: // a loop: back while no button was pressed, on after one
            go_to(cmd->labels[0], timeouts);
            arrive(i + 1, timeouts);
            return;
        case CommandCode::Choice:
            choose(i, *cmd, timeouts);
            // The loop below follows the buttons. Nothing handled there goes on to i + 1, so the
            // next item is reached only if it is a label that something names.
            [[fallthrough]];
        default:
            for (const auto& label : cmd->labels) {
                go_to(label, timeouts);
            }
        }
    }

    // Where a choice's time-out goes, for each target that may be set when it is reached.
    void choose(std::size_t i, const CommandItem& choice, const std::set<int>& timeouts)
    {
        bool without = false;
        for (const int setter : timeouts) {
            if (setter != kNoTimeout) {
                m_used_timeouts.insert(setter);
                go_to(std::get<CommandItem>(m_script.items[static_cast<std::size_t>(setter)]).labels[0], timeouts);
            } else if (!choice.labels[0]) {
                without = true; // with none set, a choice times out to its start destination
            }
        }
        // Both flags are set afresh at each visit. With {-1} the first is true; if a later visit
        // finds {-1, 3}, it turns false and the second turns true. The set only grows, so the last
        // visit's answer is the right one.
        m_no_target[i] = without && timeouts.size() == 1;
        m_some_target[i] = without && timeouts.size() > 1;
    }

    const DiscScript& m_script;
    std::map<std::string, std::size_t> m_labels;
    std::vector<std::set<int>> m_timeouts;
    std::vector<bool> m_reached;
    std::vector<bool> m_no_target;
    std::vector<bool> m_some_target;
    std::set<int> m_used_timeouts;
    std::set<std::size_t> m_pending;
};

std::set<std::string> named_labels(const DiscScript& script)
{
    // Takes labels from commands whether reached or not, so a label named only by an unreachable
    // jump still counts as named.
    std::set<std::string> named;
    for (const ScriptItem& item : script.items) {
        if (const auto* cmd = std::get_if<CommandItem>(&item)) {
            for (const auto& label : cmd->labels) {
                if (label) {
                    named.insert(*label);
                }
            }
        }
    }
    return named;
}

// The refusal when no picture is ever shown.
std::optional<std::string> no_picture(const DiscScript& script, const Flow& flow, const std::string& name)
{
    // Only picks the wording of the refusal; a single reached sequence is enough to pass.
    bool any = false;
    for (std::size_t i = 0; i < script.items.size(); ++i) {
        if (std::holds_alternative<SequenceItem>(script.items[i])) {
            if (flow.reached(i)) {
                return std::nullopt;
            }
            any = true;
        }
    }
    return fmt::format("{}: /items: {}, so a player would show nothing (no video frames)", name,
                       any ? "no \"still\" or \"pictures\" item is ever reached"
                           : "the disc has no picture (a \"still\" or \"pictures\" item)");
}

// The message for items first .. last, which nothing reaches.
std::string unreached(const std::string& name, std::size_t first, std::size_t last)
{
    // With first 4 and last 6 this is 2, and the message names item 4 and "the 2 items after it".
    const std::size_t more = last - first;
    return fmt::format(
        "{}: /items/{}: never reached: the item before it does not go on to it, and no jump, loop, "
        "choice or time-out leads here{}",
        name, first,
        more == 0 ? "" : (more == 1 ? " (nor the item after it)" : fmt::format(" (nor the {} items after it)", more)));
}

} // namespace

Result<void, std::string> check_labels(const DiscScript& script, const std::string& name)
{
    std::set<std::string> defined;
    for (std::size_t i = 0; i < script.items.size(); ++i) {
        if (const auto* label = std::get_if<LabelItem>(&script.items[i])) {
            if (!defined.insert(label->name).second) {
                return fail(fmt::format("{}: /items/{}/label: label {} is defined twice", name, i, label->name));
            }
        }
    }
    // Filled in item order, so at each command it holds just the labels before it, while `defined`
    // holds them all. A loop at item 5 to a label at item 7 passes the first test and fails the
    // second.
    std::set<std::string> seen;
    for (const ScriptItem& item : script.items) {
        if (const auto* label = std::get_if<LabelItem>(&item)) {
            seen.insert(label->name);
        }
        const auto* cmd = std::get_if<CommandItem>(&item);
        if (cmd == nullptr) {
            continue;
        }
        for (const auto& target : cmd->labels) {
            if (target && !defined.count(*target)) {
                return fail(fmt::format("{}: unknown label {}", cmd->where, *target));
            }
        }
        // Reads labels[0] without a test, so a Jump must have that label set by the time it gets
        // here.
        if (cmd->code == CommandCode::Jump && !seen.count(*cmd->labels[0])) {
            return fail(
                fmt::format("{}: a loop goes back to a label before it; {} comes later", cmd->where, *cmd->labels[0]));
        }
    }
    return {};
}

Result<std::vector<std::string>, std::string> check_script_sense(const DiscScript& script, const std::string& name)
{
    const Flow flow(script);
    if (auto refusal = no_picture(script, flow, name)) {
        return fail(*refusal);
    }
    const std::set<std::string> named = named_labels(script);
    std::vector<std::string> warnings;
    for (std::size_t i = 0; i < script.items.size(); ++i) {
        if (!flow.reached(i)) {
            std::size_t last = i;
            // Gathers a run of unreached items into one warning. With items 3 to 5 unreached, last
            // becomes 5 and the outer loop goes on at 6; the items in the run get none of the
            // checks below.
            while (last + 1 < script.items.size() && !flow.reached(last + 1)) {
                ++last;
            }
            warnings.push_back(unreached(name, i, last));
            i = last;
            continue;
        }
        if (const auto* label = std::get_if<LabelItem>(&script.items[i]); label && !named.count(label->name)) {
            warnings.push_back(fmt::format("{}: /items/{}/label: nothing jumps to label {}", name, i, label->name));
        }
        const auto* cmd = std::get_if<CommandItem>(&script.items[i]);
        if (cmd != nullptr && cmd->code == CommandCode::SetTimeout && !flow.timeout_used(i)) {
            warnings.push_back(fmt::format("{}: no choice follows this time-out before the disc ends or another "
                                           "time-out is set, so it is never used",
                                           cmd->where));
        }
        // Both flags stay false for anything but a choice, so the code needs no test here.
        if (cmd != nullptr && (flow.no_target(i) || flow.target_on_some_ways(i))) {
            warnings.push_back(fmt::format("{}: no time-out target{}: with no button pressed this choice waits for "
                                           "ever (put a \"timeout\" item before it, or give it a \"start\" button)",
                                           cmd->where, flow.no_target(i) ? "" : " on some ways to it"));
        }
    }
    return warnings;
}

} // namespace marvex::author
