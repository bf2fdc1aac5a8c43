# Run as a script: writes OUT, the part of README that speaks to the people
# who use the program rather than build it: the title and the first
# paragraph, then the sections named below, in the README's order.
cmake_minimum_required(VERSION 3.25)
set(sections "Using it" "Keys" "Any locale" "The replay tool")

file(READ ${README} rest)

# The title and the paragraph under it.
string(FIND "${rest}" "\n\n" title_end)
string(SUBSTRING "${rest}" 0 ${title_end} title)
math(EXPR paragraph_start "${title_end} + 2")
string(SUBSTRING "${rest}" ${paragraph_start} -1 after_title)
string(FIND "${after_title}" "\n\n" paragraph_end)
string(SUBSTRING "${after_title}" 0 ${paragraph_end} paragraph)
set(out "${title}\n\n${paragraph}\n")

# Each second-level section runs to the next one; a third-level one stays
# with its section.
set(found "")
string(FIND "${rest}" "\n## " at)
while(NOT at EQUAL -1)
  math(EXPR start "${at} + 1")
  string(SUBSTRING "${rest}" ${start} -1 rest)
  string(FIND "${rest}" "\n" heading_end)
  math(EXPR heading_length "${heading_end} - 3")
  string(SUBSTRING "${rest}" 3 ${heading_length} heading)
  string(FIND "${rest}" "\n## " at)
  if(at EQUAL -1)
    set(section "${rest}")
  else()
    string(SUBSTRING "${rest}" 0 ${at} section)
  endif()
  if(heading IN_LIST sections)
    list(APPEND found "${heading}")
    string(STRIP "${section}" section)
    string(APPEND out "\n${section}\n")
  endif()
endwhile()

foreach(section IN LISTS sections)
  if(NOT section IN_LIST found)
    message(FATAL_ERROR "README has no section \"${section}\" for the user's README")
  endif()
endforeach()

# Installed, the replay tool is on the PATH rather than in the build folder.
string(REPLACE "build/voltamperix-replay" "voltamperix-replay" out "${out}")
file(WRITE ${OUT} "${out}")
