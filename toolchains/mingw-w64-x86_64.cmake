# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (package
# g++-mingw-w64-x86-64-posix):
#
#   cmake --preset windows && cmake --build --preset windows
#
# gives build/windows/monitor/monitor.exe, linked statically (see
# monitor/CMakeLists.txt) so that it runs alone: it needs only the DLLs every
# Windows has (KERNEL32.dll, msvcrt.dll). It is built against mingw-w64's own
# <windows.h>; the POSIX stand-in for the serial calls is left out on Windows.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)

# The -posix compilers use the winpthreads thread model, which std::thread and
# friends need; linked statically it adds no DLL to the program.
find_program(CMAKE_CXX_COMPILER NAMES ${MINGW_TRIPLET}-g++-posix)
if(NOT CMAKE_CXX_COMPILER)
  message(FATAL_ERROR "${MINGW_TRIPLET}-g++-posix not found: apt-get install g++-mingw-w64-x86-64-posix")
endif()
find_program(CMAKE_RC_COMPILER NAMES ${MINGW_TRIPLET}-windres)

# Headers and libraries come from the mingw-w64 tree only; programs (the
# compiler's helpers) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
