#pragma once
#include <string>
#include <vector>

namespace marvex {

// A frontend error: the outermost message and the chain of causes below it.
struct AppError {
    std::string message;
    std::vector<std::string> causes;
    // The C runtime error number of a file error at the bottom of the chain (0: none), for a short
    // report such as an on-screen message.
    int file_error = 0;

    static AppError plain(std::string text) { return AppError{std::move(text), {}}; }
    // Wraps `cause` (message and its own causes) under a context line.
    static AppError wrap(std::string context, const AppError& cause)
    {
        AppError e{std::move(context), {cause.message}, cause.file_error};
        e.causes.insert(e.causes.end(), cause.causes.begin(), cause.causes.end());
        return e;
    }
    static AppError wrap(std::string context, std::string cause)
    {
        return AppError{std::move(context), {std::move(cause)}};
    }
};

// "Error: <message>", then a blank line, "Caused by:" and each cause indented, when there are any.
std::string format_error_report(const AppError& error);

// A few words for a message over the picture from a file error's C runtime error number ("disk
// full", "folder is read-only", "no permission"); 0, our own refusal, is "not a file".
std::string short_file_cause(int file_error);

} // namespace marvex
