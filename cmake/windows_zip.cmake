# The Windows release: the program and the replay tool with the README, the
# licence and both manuals as plain text for a Windows user, in
# voltamperix-VERSION-windows-x86_64.zip at the top of the build.
set(VX_WINDOWS_ZIP ${CMAKE_BINARY_DIR}/voltamperix-${PROJECT_VERSION}-windows-x86_64.zip)
find_program(VX_MAN man REQUIRED)
find_program(VX_COL col REQUIRED)
add_custom_command(OUTPUT ${VX_WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -DZIP=${VX_WINDOWS_ZIP} -DSTAGE=${CMAKE_BINARY_DIR}/zip
    -DFOLDER=voltamperix-${PROJECT_VERSION} -DSOURCE=${CMAKE_SOURCE_DIR}
    -DPROGRAM=$<TARGET_FILE:voltamperix> -DREPLAY=$<TARGET_FILE:voltamperix-replay> -DMAN=${VX_MAN} -DCOL=${VX_COL}
    -P ${CMAKE_SOURCE_DIR}/cmake/pack_windows_zip.cmake
  DEPENDS voltamperix voltamperix-replay ${CMAKE_SOURCE_DIR}/packaging/windows/README.txt
    ${CMAKE_SOURCE_DIR}/LICENSE
    ${CMAKE_SOURCE_DIR}/man/voltamperix.1 ${CMAKE_SOURCE_DIR}/man/voltamperix-replay.1
    ${CMAKE_SOURCE_DIR}/cmake/pack_windows_zip.cmake
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${VX_WINDOWS_ZIP})
