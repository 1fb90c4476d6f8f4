#pragma once
// The one shape and text of an error report.
#include <string>
#include <vector>

namespace marvex {

// An error as every program of marvex reports it (the player, the author tool, the libretro core): the
// outermost message and the chain of causes below it.
struct ErrorReport {
    std::string message;
    std::vector<std::string> causes;
    // The C runtime error number of a file error at the bottom of the chain (0: none), for a short
    // report such as an on-screen message.
    int file_error = 0;

    static ErrorReport plain(std::string text) { return ErrorReport{std::move(text), {}}; }
    // Wraps `cause` (message and its own causes) under a context line.
    static ErrorReport wrap(std::string context, const ErrorReport& cause)
    {
        ErrorReport e{std::move(context), {cause.message}, cause.file_error};
        e.causes.insert(e.causes.end(), cause.causes.begin(), cause.causes.end());
        return e;
    }
    static ErrorReport wrap(std::string context, std::string cause)
    {
        return ErrorReport{std::move(context), {std::move(cause)}};
    }
};

// "Error: <message>", then a blank line, "Caused by:" and each cause indented, when there are any.
std::string format_error_report(const ErrorReport& error);

// A few words for a message over the picture from a file error's C runtime error number ("disk
// full", "folder is read-only", "no permission"); 0, our own refusal, is "not a file".
std::string short_file_cause(int file_error);

} // namespace marvex
