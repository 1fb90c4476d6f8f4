/*
 * Converts between UTF-16 paths and UTF-8 text. Each direction calls the Windows function twice,
 * first without a buffer to learn the size, then to fill a string of that size.
 */
#include "platform/path_text.hpp"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace marvex {

// A Windows path is UTF-16; WideCharToMultiByte turns an unpaired surrogate into U+FFFD.
std::string path_utf8(const std::filesystem::path& path)
{
    const std::wstring& wide = path.native();
    // The conversion calls reject a length of zero, so empty text is answered here.
    if (wide.empty()) {
        return {};
    }
    // With an explicit length the size counts no terminating null, so nothing needs trimming
    // afterwards.
    const int length = static_cast<int>(wide.size());
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, text.data(), size, nullptr, nullptr);
    return text;
}

// MultiByteToWideChar without MB_ERR_INVALID_CHARS turns invalid UTF-8 into U+FFFD.
std::filesystem::path path_from_utf8(std::string_view text)
{
    if (text.empty()) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), size);
    return std::filesystem::path(std::move(wide));
}

} // namespace marvex
