# This machine's build with clang and its own C++ library, libc++, in place of
# the GNU one: the toolchain of macOS, whose library differs in what it has
# (no floating-point to_chars in older versions) and in how it is built.
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_FLAGS_INIT -stdlib=libc++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -stdlib=libc++)
