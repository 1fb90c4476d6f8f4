#pragma once
// Expected program output that names paths written with '/': the program shows paths the system's way,
// so on Windows every '/' in the text becomes '\'.
#include <algorithm>
#include <string>

namespace marvex::test {

inline std::string shown_paths(std::string text)
{
#if defined(_WIN32)
    std::replace(text.begin(), text.end(), '/', '\\');
#endif
    return text;
}

} // namespace marvex::test
