# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 GCC, posix thread model (std::thread and
# friends work). Libraries come only from the cross prefix that scripts/setup-windows builds
# (MARVEX_WINDOWS_PREFIX, given with -D or in the environment) and from the MinGW sysroot (zlib, the
# Windows API); the host's own headers and libraries are never searched. Programs are linked statically
# (libgcc, libstdc++, winpthread and every library), so they need no DLL that Windows does not ship.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MARVEX_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MARVEX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MARVEX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MARVEX_MINGW_TRIPLE}-windres)

# The prefix reaches try_compile projects through the environment, which they inherit.
if(MARVEX_WINDOWS_PREFIX)
  set(ENV{MARVEX_WINDOWS_PREFIX} "${MARVEX_WINDOWS_PREFIX}")
else()
  set(MARVEX_WINDOWS_PREFIX "$ENV{MARVEX_WINDOWS_PREFIX}")
endif()
if(NOT MARVEX_WINDOWS_PREFIX)
  message(FATAL_ERROR "MARVEX_WINDOWS_PREFIX is not set: scripts/build-windows names the prefix that "
                      "scripts/setup-windows built")
endif()

set(CMAKE_FIND_ROOT_PATH "${MARVEX_WINDOWS_PREFIX}" /usr/${MARVEX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ZLIB_USE_STATIC_LIBS ON)

# pkg-config (libzip, liblzma, FLAC, zstd, libjpeg, soxr, nettle, pugixml) reads only the prefix's and the
# sysroot's .pc files. The prefix holds static libraries alone and comes first on each -L path, so the
# imported targets name its .a files, never a build machine library or a DLL's import library.
set(ENV{PKG_CONFIG_LIBDIR} "${MARVEX_WINDOWS_PREFIX}/lib/pkgconfig:/usr/${MARVEX_MINGW_TRIPLE}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Programs and the libretro core carry GCC's runtime, libstdc++ and winpthreads inside them: they
# need no DLL that Windows does not ship.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# Test programs (and the demo mastering at build time) run under wine, in a wine prefix of the build
# folder's own.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${CMAKE_BINARY_DIR}/wine)
