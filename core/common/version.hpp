#pragma once
// The version of marvex: the project's version in the top CMakeLists.txt, compiled into version.cpp
// alone. --version prints it, the libretro core reports it and snapshots record it.

namespace marvex {

// "0.2.0"
const char* marvex_version();

} // namespace marvex
