#if !defined(_WIN32)
#include "tests/support/fifo_reader.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace marvex::test {

FifoReader::FifoReader(std::filesystem::path path) : m_path(std::move(path))
{
    if (::mkfifo(m_path.c_str(), 0600) != 0) {
        ADD_FAILURE() << "mkfifo " << m_path << ": " << std::strerror(errno);
        return;
    }
    m_thread = std::thread([this] {
        const int fd = ::open(m_path.c_str(), O_RDONLY);
        if (fd < 0) {
            return;
        }
        std::uint8_t buffer[65536];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
            m_bytes.insert(m_bytes.end(), buffer, buffer + n);
        }
        ::close(fd);
    });
}

FifoReader::~FifoReader()
{
    if (m_thread.joinable()) {
        finish();
    }
}

std::vector<std::uint8_t> FifoReader::finish()
{
    if (!m_thread.joinable()) {
        return m_bytes;
    }
    // A writer that opens and closes at once ends a read that is still waiting for one; with the
    // program's writing done the reader has its bytes already and this open finds no reader.
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
    }
    m_thread.join();
    return m_bytes;
}

} // namespace marvex::test
#endif
