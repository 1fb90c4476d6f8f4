/*
 * Runs child programs for the tests and captures their output and exit status, with one
 * implementation for Windows and one for POSIX. Both connect the child to two pipes and read them
 * at the same time until they end, and only then wait for the exit status. StartedProcess splits
 * that sequence up so that a test can act in between. The host functions end in run_process on
 * POSIX, but exchange files with a shell script under wine.
 */
#include "tests/support/run_process.hpp"

#include "tests/support/temp_dir.hpp"

#include <cstdlib>

#if defined(_WIN32)
#include <chrono>
#include <optional>
#include <thread>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace marvex::test {
namespace {

#if defined(_WIN32)

std::wstring widen(const std::string& text)
{
    // A length of zero makes MultiByteToWideChar fail, so empty text is answered here. The
    // explicit length in both calls below also means that no terminator is counted or written.
    if (text.empty()) {
        return {};
    }
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// One argument quoted the way the C runtime splits a command line: backslashes double only before a
// quote.
void append_quoted(std::wstring& line, const std::wstring& arg)
{
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character shows whether they need doubling. One
        // backslash before a quote becomes three and then the quote: two stand for the backslash,
        // the third escapes the quote.
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    // The closing quote follows, so trailing backslashes double too; otherwise the last one would
    // escape it and the argument would run on into the next.
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

// Takes over the pipe handle and closes it at the end. The loop ends when the last write handle to
// the pipe is closed, so the caller must close its own copy first.
void read_all(HANDLE pipe, std::string& into)
{
    char buffer[65536];
    DWORD n = 0;
    while (::ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) {
        into.append(buffer, n);
    }
    ::CloseHandle(pipe);
}

// Sets environment variables for the object's lifetime (the child inherits them), restoring them after.
class InheritedEnv {
public:
    // Changes the environment of the whole test process, because CreateProcessW is called without
    // an environment block and the child then copies its parent's.
    explicit InheritedEnv(const std::vector<std::pair<std::string, std::string>>& env)
    {
        for (const auto& [name, value] : env) {
            const std::wstring wide = widen(name);
            std::optional<std::wstring> old;
            if (const DWORD size = ::GetEnvironmentVariableW(wide.c_str(), nullptr, 0); size > 0) {
                old.emplace(size, L'\0');
                // The sizing call counts the terminator and this one does not, so the resize trims
                // it: a value of three characters reports 4, then 3.
                old->resize(::GetEnvironmentVariableW(wide.c_str(), old->data(), size));
            }
            m_saved.emplace_back(wide, std::move(old));
            ::SetEnvironmentVariableW(wide.c_str(), widen(value).c_str());
        }
    }
    ~InheritedEnv()
    {
        // Newest first, so that a name listed twice ends up with the value it had before the first
        // change. A variable that did not exist is removed again by the null value.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            ::SetEnvironmentVariableW(it->first.c_str(), it->second ? it->second->c_str() : nullptr);
        }
    }
    InheritedEnv(const InheritedEnv&) = delete;
    InheritedEnv& operator=(const InheritedEnv&) = delete;

private:
    std::vector<std::pair<std::wstring, std::optional<std::wstring>>> m_saved;
};

#else

// Reads both pipes as data arrives. Reading one to its end first could hang: the child would block
// on the other once that pipe was full, and never close the first.
void drain(int out_fd, int err_fd, std::string& out, std::string& err)
{
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    int open_count = 2;
    char buffer[65536];
    while (open_count > 0) {
        if (::poll(fds, 2, -1) < 0) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A hang-up also sets revents, so the end of a pipe gets past this check and shows up
            // as a read of 0 bytes.
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                ::close(fds[i].fd);
                // poll ignores entries with a negative descriptor, which leaves it waiting on the
                // other pipe alone.
                fds[i].fd = -1;
                --open_count;
                continue;
            }
            (i == 0 ? out : err).append(buffer, static_cast<std::size_t>(n));
        }
    }
}

// Starts the program with its standard output and error on two pipes whose reading ends are
// returned; -1 when no process could be started.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
            const std::string& cwd, int& out_fd, int& err_fd)
{
    int out_pipe[2];
    int err_pipe[2];
    if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) {
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out_pipe[1], 1);
        ::dup2(err_pipe[1], 2);
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        ::close(out_pipe[1]);
        ::close(err_pipe[1]);
        const int devnull = ::open("/dev/null", O_RDONLY);
        ::dup2(devnull, 0);
        // Runs after the fork, so the caller's own environment stays as it was. execvp then
        // searches the PATH set here, if there is one.
        for (const auto& [name, value] : env) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        // _exit skips the exit handlers and stream buffers copied from the test process, which
        // must not run or be flushed twice. 127 is the shell's status for a command that could not
        // be run, and a failed execvp below reports the same.
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) {
            ::_exit(127);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        // execvp finds the end of the arguments by this null pointer.
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    // The parent's write ends are closed by now; if they stayed open, reading would never reach
    // the end of the output.
    out_fd = out_pipe[0];
    err_fd = err_pipe[0];
    return pid;
}

#endif

} // namespace

#if defined(_WIN32)

ProcessResult run_process(const std::vector<std::string>& argv,
                          const std::vector<std::pair<std::string, std::string>>& env, const std::string& cwd)
{
    std::wstring line;
    for (const std::string& arg : argv) {
        if (!line.empty()) {
            line += L' ';
        }
        append_quoted(line, widen(arg));
    }
    // Makes the pipe and NUL handles inheritable, which the child needs to use them as its
    // standard streams. The two reading ends are taken out again below, since they belong to this
    // side.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE out_read = nullptr;
    HANDLE out_write = nullptr;
    HANDLE err_read = nullptr;
    HANDLE err_write = nullptr;
    if (!::CreatePipe(&out_read, &out_write, &inherit, 0) || !::CreatePipe(&err_read, &err_write, &inherit, 0)) {
        return {};
    }
    ::SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
    HANDLE null_in =
        ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = null_in;
    startup.hStdOutput = out_write;
    startup.hStdError = err_write;
    PROCESS_INFORMATION process{};
    BOOL started = FALSE;
    {
        // The child gets its copy of the environment when it is created, so this block can restore
        // the old values right after the call.
        const InheritedEnv scoped_env(env);
        const std::wstring wide_cwd = widen(cwd);
        // CreateProcessW may write into the command line, hence the mutable buffer from data().
        started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                   cwd.empty() ? nullptr : wide_cwd.c_str(), &startup, &process);
    }
    ::CloseHandle(out_write);
    ::CloseHandle(err_write);
    ::CloseHandle(null_in);
    ProcessResult result;
    // Standard error gets its own thread while this one reads standard output, so that neither
    // pipe can fill up and stall the child.
    std::thread err_reader(read_all, err_read, std::ref(result.err));
    read_all(out_read, result.out);
    err_reader.join();
    // After a failed start both readers have already finished, because no write handle was left
    // open. 127 matches what the POSIX version reports for a program it cannot execute.
    if (!started) {
        result.status = 127;
        return result;
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    result.status = ::GetExitCodeProcess(process.hProcess, &code) ? static_cast<int>(code) : -1;
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    return result;
}

#else

ProcessResult run_process(const std::vector<std::string>& argv,
                          const std::vector<std::pair<std::string, std::string>>& env, const std::string& cwd)
{
    int out_fd = -1;
    int err_fd = -1;
    const pid_t pid = spawn(argv, env, cwd, out_fd, err_fd);
    if (pid < 0) {
        return {};
    }
    ProcessResult result;
    // Comes before waitpid: a child blocked on a full pipe would never exit.
    drain(out_fd, err_fd, result.out, result.err);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status and gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

StartedProcess::StartedProcess(const std::vector<std::string>& argv)
{
    m_pid = spawn(argv, {}, {}, m_out, m_err);
}

StartedProcess::~StartedProcess()
{
    // finish sets the pid and both descriptors to -1, so after it nothing here runs. Otherwise the
    // child is killed and then waited for, which keeps it from staying behind as a zombie.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    for (const int fd : {m_out, m_err}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

std::optional<std::string> StartedProcess::read_line()
{
    char buffer[4096];
    // One read may bring several lines or part of one. The surplus stays in m_pending for the next
    // call, and an unfinished last line stays there for finish to return.
    while (m_pending.find('\n') == std::string::npos) {
        const ssize_t n = m_out >= 0 ? ::read(m_out, buffer, sizeof buffer) : 0;
        if (n <= 0) {
            return std::nullopt;
        }
        m_pending.append(buffer, static_cast<std::size_t>(n));
    }
    const std::size_t end = m_pending.find('\n');
    std::string line = m_pending.substr(0, end);
    m_pending.erase(0, end + 1);
    return line;
}

void StartedProcess::send_signal(int signal)
{
    // The check matters after finish or a failed start: kill with a pid of -1 would signal every
    // process the user may signal.
    if (m_pid > 0) {
        ::kill(m_pid, signal);
    }
}

ProcessResult StartedProcess::finish()
{
    ProcessResult result;
    if (m_pid <= 0) {
        return result;
    }
    // Output already read but not returned as a line comes before whatever drain still finds in
    // the pipe.
    result.out = std::move(m_pending);
    drain(m_out, m_err, result.out, result.err); // closes both
    m_out = -1;
    m_err = -1;
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    // Makes a second finish return an empty result with status -1, and turns send_signal into a
    // no-op.
    m_pid = -1;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

#endif

#if defined(_WIN32)

std::string host_path(const std::filesystem::path& path)
{
    // Wine's own conversion to the Linux name (its kernel32 exports it); allocated on the process heap.
    using ToUnix = char* (*)(const wchar_t*);
    const auto to_unix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    char* name = to_unix != nullptr ? to_unix(std::filesystem::absolute(path).c_str()) : nullptr;
    // Without wine the export does not exist; the empty path then makes run_host_shell give up
    // with status -1.
    if (name == nullptr) {
        return {};
    }
    std::string text(name);
    ::HeapFree(::GetProcessHeap(), 0, name);
    return text;
}

// Wine starts a host program for a Windows program but neither waits for it nor hands on its exit
// status: the shell writes the output and the status into files, and this side waits for the status
// file (at most two minutes).
ProcessResult run_host_shell(const std::string& command)
{
    ProcessResult result;
    const TempDir dir;
    const std::string host = host_path(dir.path());
    if (host.empty()) {
        return result;
    }
    // The command runs in a subshell, so an exit inside it still lets the script record the
    // status. The status is written under another name and then moved, so once the file appears it
    // is complete, and so are both output files.
    write_file(dir / "command.sh", "exec </dev/null >/dev/null 2>&1\n( " + command + "\n) >'" + host + "/out' 2>'" +
                                       host + "/err'\necho $? >'" + host + "/status.partial'\nmv '" + host +
                                       "/status.partial' '" + host + "/status'\n");
    std::wstring line = L"/bin/sh ";
    append_quoted(line, widen(host + "/command.sh"));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return result;
    }
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    const std::filesystem::path status = dir / "status";
    // 6,000 rounds of 20 ms make the two minutes.
    for (int i = 0; i < 6000 && !std::filesystem::exists(status); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!std::filesystem::exists(status)) {
        return result;
    }
    const std::vector<std::uint8_t> out = read_file(dir / "out");
    const std::vector<std::uint8_t> err = read_file(dir / "err");
    const std::vector<std::uint8_t> code = read_file(status);
    result.out.assign(out.begin(), out.end());
    result.err.assign(err.begin(), err.end());
    // stoi stops at the line feed that echo appended, so "3\n" gives 3.
    result.status = std::stoi(std::string(code.begin(), code.end()));
    return result;
}

#else

std::string host_path(const std::filesystem::path& path)
{
    return std::filesystem::absolute(path).string();
}

ProcessResult run_host_shell(const std::string& command)
{
    return run_process({"/bin/sh", "-c", command});
}

#endif

ProcessResult run_host_program(const std::vector<std::string>& argv)
{
    std::string command;
    for (const std::string& arg : argv) {
        command += command.empty() ? "'" : " '";
        for (const char c : arg) {
            // Inside single quotes the shell takes everything literally except the quote itself,
            // which is written by closing, adding an escaped quote and reopening: it's becomes
            // 'it'\''s'. An empty argument is kept as ''.
            command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        command += '\'';
    }
    return run_host_shell(command);
}

ProcessResult run_marvex(const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& env, const std::string& cwd)
{
    std::vector<std::string> argv{MARVEX_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv, env, cwd);
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A final line feed adds no empty line, but empty lines in between are kept: "a\n\nb\n" gives
    // "a", "" and "b". Text without a closing line feed still yields its last line.
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace marvex::test
