/*
 * Gives tests scratch directories, a temporary change of working directory and whole-file reads
 * and writes. The two classes do their work in the constructor and undo it in the destructor,
 * where errors are swallowed through an error_code so that cleanup never throws.
 */
#include "tests/support/temp_dir.hpp"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>
#include <unistd.h>

namespace marvex::test {

TempDir::TempDir()
{
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        // The process id separates parallel test programs, and the atomic counter separates
        // objects and threads within one.
        auto candidate = base / ("marvex-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                                 std::to_string(rd() % 100000));
        std::error_code ec;
        // A false result without an error means the name already exists, so the loop tries
        // another; a real error would repeat for ever, hence the abort.
        if (std::filesystem::create_directory(candidate, ec)) {
            m_path = candidate;
            return;
        }
        if (ec) {
            std::abort();
        }
    }
}

TempDir::~TempDir()
{
    std::error_code ec;
    // A test may have taken away its own rights to the directory, and remove_all could then not
    // empty it.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

ScopedCurrentDir::ScopedCurrentDir(const std::filesystem::path& dir) : m_previous(std::filesystem::current_path())
{
    std::filesystem::current_path(dir);
}

ScopedCurrentDir::~ScopedCurrentDir()
{
    std::error_code ec;
    std::filesystem::current_path(m_previous, ec);
}

void write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void write_file(const std::filesystem::path& path, std::string_view text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return {};
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Trims the buffer to what was really read, should the file have shrunk since its size was
    // taken.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

} // namespace marvex::test
