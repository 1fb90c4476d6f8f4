#pragma once
#include "author/script/disc_script.hpp"
#include "core/common/result.hpp"

#include <string>
#include <vector>

namespace marvex::author {

// Every label named exists, no label is defined twice, and each loop goes back to a label before it.
Result<void, std::string> check_labels(const DiscScript& script, const std::string& name);

// Follows every way a player can go through the script's items (from the first; a loop may go
// back or on, a choice to each of its buttons and to its time-out target, a time-out item sets
// that target for every later choice until the next one) and says what makes no sense, each
// message "{name}: {JSON pointer}: {what}":
// - refused: a disc on which no picture is ever shown;
// - warned: items nothing reaches, a choice with no time-out target on some way to it (it waits
//   for ever without a button), a time-out that no choice uses, a label nothing names.
Result<std::vector<std::string>, std::string> check_script_sense(const DiscScript& script, const std::string& name);

} // namespace marvex::author
