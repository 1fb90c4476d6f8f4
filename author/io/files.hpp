#pragma once
#include "core/common/result.hpp"
#include "core/files/output_file.hpp"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace marvex::author {

// Reads a whole file; the error text names the path.
Result<std::vector<std::uint8_t>, std::string> read_file(const std::filesystem::path& path);

// Up to the first `count` bytes of a regular file; none when it cannot be read.
std::vector<std::uint8_t> file_start(const std::filesystem::path& path, std::size_t count = 16);

// Makes the folder `path` goes in when it does not exist yet (with the folders above it);
// "{folder}: cannot create folder: {reason}".
Result<void, std::string> make_output_folder(const std::filesystem::path& path);

// The tool's outputs follow the program's one rule for output files (OutputFile: a link's target,
// a temporary name then a rename, devices and pipes written directly). Errors name the path as
// given: "{path}: cannot create: {reason}", "{path}: cannot write: {reason}".

// Where `path` would be written, checked before anything is: a folder, a socket or a block device
// in its place, or a folder that takes no new file, is refused.
Result<void, std::string> check_output_place(const std::filesystem::path& path);

// An output opened for writing.
Result<OutputFile, std::string> open_output(const std::filesystem::path& path);
Result<void, std::string> write_output(OutputFile& file, std::span<const std::uint8_t> bytes);
// Closes the output and puts it in place.
Result<void, std::string> commit_output(OutputFile& file);

// Writes `bytes` as the whole of `path`: the file appears complete or not at all.
Result<void, std::string> write_file_atomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

} // namespace marvex::author
