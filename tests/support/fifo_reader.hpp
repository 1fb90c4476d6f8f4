#pragma once
// Reading a FIFO as another program would while a test runs the program that writes it (POSIX).
#if !defined(_WIN32)
#include <cstdint>
#include <filesystem>
#include <thread>
#include <vector>

namespace marvex::test {

// Makes the FIFO `path` and reads it on a thread of its own until its writer closes it.
class FifoReader {
public:
    explicit FifoReader(std::filesystem::path path);
    ~FifoReader();
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;

    // Everything read. A reader still waiting for a writer (none ever opened the FIFO) is let go.
    std::vector<std::uint8_t> finish();

private:
    std::filesystem::path m_path;
    std::vector<std::uint8_t> m_bytes;
    std::thread m_thread;
};

} // namespace marvex::test
#endif
