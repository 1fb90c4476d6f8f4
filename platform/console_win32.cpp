#include "platform/console.hpp"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

// The library's Windows build compiles only its console-API sink; the escape-sequence sink is compiled
// here from its header.
#include <spdlog/sinks/ansicolor_sink-inl.h>
#include <spdlog/sinks/ansicolor_sink.h>
#include <spdlog/sinks/wincolor_sink.h>

namespace marvex {
namespace {

std::string utf8_of(const wchar_t* text)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return {};
    }
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.pop_back(); // the terminating null
    return out;
}

// Whether the program runs in a console that Windows opened for it alone: Explorer starts a console
// program that way on a double-click or a dropped file, and the console closes when the program ends.
// Started from a terminal, the shell shares the console.
bool console_is_own()
{
    DWORD processes[2];
    return ::GetConsoleProcessList(processes, 2) == 1;
}

} // namespace

Console::Console()
{
    // Output lines end with a line feed alone, byte for byte as on other systems.
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    // Messages are UTF-8; the console shows them so while the program runs.
    const UINT code_page = ::GetConsoleOutputCP();
    if (code_page != 0 && code_page != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
        m_output_code_page = code_page;
    }
    // Log colours are escape sequences, as elsewhere; a console that cannot take them (before Windows 10)
    // gets its colours through the console API instead.
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (::GetConsoleMode(error, &mode) && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0) {
        m_error_mode = mode;
        m_error_mode_changed = ::SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
        m_colour_method = m_error_mode_changed ? ColourMethod::EscapeSequences : ColourMethod::ConsoleApi;
    }
}

Console::~Console()
{
    std::fflush(stdout);
    std::fflush(stderr);
    if (m_error_mode_changed) {
        ::SetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), m_error_mode);
    }
    if (m_output_code_page != 0) {
        ::SetConsoleOutputCP(m_output_code_page);
    }
}

// The C runtime's argv is in the ANSI code page, which cannot hold every file name; the wide command
// line can.
std::vector<std::string> Console::arguments(int argc, char** argv) const
{
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(utf8_of(wide[i]));
    }
    ::LocalFree(wide);
    return out;
}

void Console::hold_on_error(int status) const
{
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (status == 0 || !console_is_own() || !::GetConsoleMode(input, &mode)) {
        return;
    }
    std::fputs("\nPress any key to close this window.\n", stderr);
    std::fflush(stderr);
    ::FlushConsoleInputBuffer(input);
    INPUT_RECORD record{};
    DWORD read = 0;
    while (::ReadConsoleInputW(input, &record, 1, &read) && read == 1) {
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
            return;
        }
    }
}

bool standard_error_is_terminal()
{
    // Only a console has a console mode; the NUL device, which the C runtime calls a terminal too, and
    // files and pipes have none.
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

std::shared_ptr<spdlog::sinks::sink> error_log_sink(spdlog::color_mode mode, ColourMethod colours)
{
    if (colours == ColourMethod::ConsoleApi) {
        return std::make_shared<spdlog::sinks::wincolor_stderr_sink_mt>(mode);
    }
    return std::make_shared<spdlog::sinks::ansicolor_stderr_sink_mt>(mode);
}

} // namespace marvex
