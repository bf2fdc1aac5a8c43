# Run as a script: packs PROGRAM, README.md and the manual page into ZIP,
# under FOLDER, with the texts in Windows line ends.
set(dir ${STAGE}/${FOLDER})
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${dir})
file(COPY ${PROGRAM} ${REPLAY} DESTINATION ${dir})

function(write_text name text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${dir}/${name} "${text}")
endfunction()

file(READ ${SOURCE}/README.md readme)
write_text(README.txt "${readme}")

# The formatted page in ASCII, its overstrikes for bold and underline removed.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C MANWIDTH=80 MAN_KEEP_FORMATTING=0
    ${MAN} -l ${SOURCE}/man/voltamperix.1
  COMMAND ${COL} -b -x
  OUTPUT_VARIABLE manual
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR manual STREQUAL "")
  message(FATAL_ERROR "the manual page could not be formatted (${status})")
endif()
write_text(voltamperix.txt "${manual}")

file(REMOVE ${ZIP})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${FOLDER}
  WORKING_DIRECTORY ${STAGE}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the zip could not be written")
endif()
