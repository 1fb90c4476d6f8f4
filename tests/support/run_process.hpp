#pragma once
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

// Runs the built marvex binary with these arguments.
ProcessResult run_marvex(const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& env = {},
                         const std::string& cwd = {});

// Splits output into lines (without their line feeds).
std::vector<std::string> lines_of(const std::string& text);

} // namespace marvex::test
