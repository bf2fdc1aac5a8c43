# Cross build for 64-bit Windows with the MinGW-w64 compilers (the POSIX thread
# model, which std::thread needs), everything linked in statically so that the
# programs run without any DLL beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VX_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VX_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages cross-built here (GoogleTest) live outside the compiler's root.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# This compiler's optimiser sees overlapping copies in std::string appends that
# cannot happen (a false -Wrestrict alarm inside the library's own headers).
set(CMAKE_CXX_FLAGS_INIT -Wno-restrict)

# Tests run the programs under wine where it is installed.
find_program(VX_WINE NAMES wine wine64 PATHS /usr/lib/wine)
if(VX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VX_WINE})
endif()
