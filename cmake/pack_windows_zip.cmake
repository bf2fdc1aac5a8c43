# Run as a script: packs PROGRAM and REPLAY, the Windows README, the licence
# and the manual pages' Windows texts into ZIP, under FOLDER, as text files in Windows
# line ends.
set(dir ${STAGE}/${FOLDER})
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${dir})
file(COPY ${PROGRAM} ${REPLAY} DESTINATION ${dir})

function(write_text name text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${dir}/${name} "${text}")
endfunction()

file(READ ${SOURCE}/packaging/windows/README.txt readme)
write_text(README.txt "${readme}")
file(READ ${SOURCE}/LICENSE licence)
write_text(LICENSE.txt "${licence}")

# Each page's Windows text in UTF-8, its symbols as themselves, without
# hyphenation, its overstrikes for bold and underline removed. The byte-order
# mark in front is what tells every Windows editor that it is UTF-8.
string(ASCII 239 187 191 bom)
foreach(page voltamperix voltamperix-replay)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANWIDTH=80 MAN_KEEP_FORMATTING=0
      "MANROFFOPT=-rwindows=1 -rHY=0" ${MAN} -l ${SOURCE}/man/${page}.1
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${COL} -b -x
    OUTPUT_VARIABLE manual
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR manual STREQUAL "")
    message(FATAL_ERROR "the manual page ${page}.1 could not be formatted (${status})")
  endif()
  write_text(${page}.txt "${bom}${manual}")
endforeach()

file(REMOVE ${ZIP})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${FOLDER}
  WORKING_DIRECTORY ${STAGE}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the zip could not be written")
endif()
