#pragma once
// Creating a file for writing by its name; on Windows by the wide name, so that any character works.
#include <cstdio>
#include <filesystem>

namespace marvex {

// Opens `path` for writing in binary mode, truncating it; null with errno set on failure.
inline std::FILE* open_for_writing(const std::filesystem::path& path)
{
#if defined(_WIN32)
    return ::_wfopen(path.c_str(), L"wb");
#else
    return std::fopen(path.c_str(), "wb");
#endif
}

} // namespace marvex
