#pragma once
// The program's side of the terminal it runs in, set up once at start by both programs' `main`. Each
// system has its own implementation file (console_posix.cpp, console_win32.cpp), chosen by the build.
//
// On Windows: standard output and error are binary (lines end with a line feed alone, byte for byte as
// elsewhere), the console shows UTF-8 text and colour sequences, the arguments come from the wide
// command line, and a program that Windows started in a console of its own (a double-click, a file
// dropped on it) waits for a key after an error so that the message stays readable.
#include <spdlog/common.h>

#include <memory>
#include <string>
#include <vector>

namespace spdlog::sinks {
class sink;
}

namespace marvex {

// How colours reach standard error: escape sequences (terminals, and any file or pipe), or the
// Windows console API (a Windows console that takes no sequences).
enum class ColourMethod : unsigned char { EscapeSequences, ConsoleApi };

class Console {
public:
    Console();
    ~Console(); // gives the console its former settings back
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // The command line's arguments (the program's name first) as UTF-8.
    std::vector<std::string> arguments(int argc, char** argv) const;

    ColourMethod colour_method() const { return m_colour_method; }

    // After a program that ends with `status`: when the status is not 0 and the console belongs to this
    // program alone, asks for a key on standard error and waits for it.
    void hold_on_error(int status) const;

private:
    ColourMethod m_colour_method = ColourMethod::EscapeSequences;
    // Windows only (console_win32.cpp): what the console had before, to restore.
    [[maybe_unused]] unsigned m_output_code_page = 0; // 0 when not changed
    [[maybe_unused]] unsigned long m_error_mode = 0;  // the standard error console's mode
    [[maybe_unused]] bool m_error_mode_changed = false;
};

// Whether standard error is a terminal (a console window on Windows), where a progress bar that
// redraws its line can be shown; a file or a pipe gets none.
bool standard_error_is_terminal();

// The log's sink on standard error in `mode`, drawing colours by `colours`.
std::shared_ptr<spdlog::sinks::sink> error_log_sink(spdlog::color_mode mode, ColourMethod colours);

// Pointers to `arguments`' texts (and a null one after them), for parsers that take argc and argv.
inline std::vector<char*> argument_pointers(std::vector<std::string>& arguments)
{
    std::vector<char*> pointers;
    pointers.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace marvex
