#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace marvex::test {

struct ProcessResult {
    int status = -1; // exit status, or -1 when the process did not exit normally
    std::string out;
    std::string err;
};

// Runs a program with arguments (no shell), optionally with extra environment variables and in
// another working directory, and collects its standard output, standard error and exit status.
ProcessResult run_process(const std::vector<std::string>& argv,
                          const std::vector<std::pair<std::string, std::string>>& env = {},
                          const std::string& cwd = {});

// Runs a command line in the host system's POSIX shell, and a program of the host system with these
// arguments (no shell). A Windows test program runs under wine, which starts the host's programs for it
// (the X tools, ffprobe); the output and the status then come back through files.
ProcessResult run_host_shell(const std::string& command);
ProcessResult run_host_program(const std::vector<std::string>& argv);

// A file's absolute path as the host system names it (under wine: the file's Linux path).
std::string host_path(const std::filesystem::path& path);

// Runs the built marvex binary with these arguments.
ProcessResult run_marvex(const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& env = {}, const std::string& cwd = {});

#if !defined(_WIN32)
// A program left running while the test acts on it: it reads the program's standard output line
// by line, sends it signals and then collects the rest. The program is killed if the object goes
// away before `finish`.
class StartedProcess {
public:
    explicit StartedProcess(const std::vector<std::string>& argv);
    ~StartedProcess();
    StartedProcess(const StartedProcess&) = delete;
    StartedProcess& operator=(const StartedProcess&) = delete;

    // The next whole line of standard output (without its line feed), waiting for it; none when the
    // output ends first.
    std::optional<std::string> read_line();
    void send_signal(int signal);
    // Waits for the program to end: its status, the standard output not yet read and all of its
    // standard error.
    ProcessResult finish();

private:
    int m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    std::string m_pending; // output read but not yet returned as a line
};
#endif

// Splits output into lines (without their line feeds).
std::vector<std::string> lines_of(const std::string& text);

} // namespace marvex::test
