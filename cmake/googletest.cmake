# Where the tests' GoogleTest comes from. A cross build finds none for its
# target machine: it builds one from sources instead, such as those Debian's
# googletest package puts in /usr/src/googletest. Without either, the program
# and its tools still build and the tests are left out, with a line that says
# how to get them: a user who only wants to run the calculator needs none of it.
set(VX_GTEST_SOURCES "" CACHE PATH "GoogleTest sources to build in place of the installed library")
if(VX_GTEST_SOURCES)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${VX_GTEST_SOURCES} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(library gtest gtest_main)
    target_compile_options(${library} PRIVATE -w)  # their code, not held to our warnings
    if(NOT TARGET GTest::${library})  # newer sources name them so themselves
      add_library(GTest::${library} ALIAS ${library})
    endif()
  endforeach()
  set(VX_HAVE_GTEST ON)
else()
  find_package(GTest QUIET)
  set(VX_HAVE_GTEST ${GTest_FOUND})
endif()
if(NOT VX_HAVE_GTEST)
  message(STATUS "Tests left out: GoogleTest not found (`make deps`, or `apt-get install libgtest-dev libgmock-dev`, brings it)")
endif()
