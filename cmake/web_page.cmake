# The browser build (emcmake, or `cmake --preset web`): the program as a page
# in build-web/, with the WebAssembly inlined in its script so that the page
# opens from disk. The device's waits are awaits of browser events
# (ASYNCIFY); the program's faults are C++ exceptions.
set(VX_WEB_DIR ${CMAKE_SOURCE_DIR}/build-web CACHE PATH "Where the page is put together")
add_executable(voltamperix-web src/browser/main.cpp)
target_link_libraries(voltamperix-web PRIVATE voltamperix_browser voltamperix_program)
target_link_options(voltamperix-web PRIVATE -fexceptions -sASYNCIFY -sSINGLE_FILE=1
  -sENVIRONMENT=web -sWASM_ASYNC_COMPILATION=0 -sINITIAL_MEMORY=16MB -sALLOW_MEMORY_GROWTH=0
  "-sEXPORTED_RUNTIME_METHODS=[]" --closure=0)
set_target_properties(voltamperix-web PROPERTIES OUTPUT_NAME voltamperix
  RUNTIME_OUTPUT_DIRECTORY ${VX_WEB_DIR})
# The page's own files, copied beside the program, and the screen's font and
# first frame, made by the assets tool of a build for this machine (the
# Makefile's `web` builds it first).
set(VX_PAGE_FILES ${CMAKE_SOURCE_DIR}/web/page.js
  ${CMAKE_SOURCE_DIR}/web/page.css ${CMAKE_SOURCE_DIR}/web/screen_view.js)
# The page's input, its screen reader mode, and what makes it an
# installable app that works offline.
list(APPEND VX_PAGE_FILES ${CMAKE_SOURCE_DIR}/web/keyboard_input.js ${CMAKE_SOURCE_DIR}/web/reader.js
  ${CMAKE_SOURCE_DIR}/web/program_host.js ${CMAKE_SOURCE_DIR}/web/cell_selection.js
  ${CMAKE_SOURCE_DIR}/web/offline.js
  ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest ${CMAKE_SOURCE_DIR}/web/icon.svg)
set(VX_PAGE_COPIES)
foreach(file ${VX_PAGE_FILES})
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${VX_WEB_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${file} ${VX_WEB_DIR}/${name}
    DEPENDS ${file} VERBATIM)
  list(APPEND VX_PAGE_COPIES ${VX_WEB_DIR}/${name})
endforeach()
set(VX_WEB_ASSETS ${CMAKE_SOURCE_DIR}/build/voltamperix-web-assets CACHE FILEPATH
  "The assets tool, built for this machine")
set(VX_FONT_HEX /usr/share/unifont/unifont.hex CACHE FILEPATH
  "The screen's font in the hex form (Debian's unifont package)")
add_custom_command(OUTPUT ${VX_WEB_DIR}/font.js
  COMMAND ${VX_WEB_ASSETS} font ${VX_FONT_HEX} ${VX_WEB_DIR}/font.js
  DEPENDS ${VX_WEB_ASSETS} ${VX_FONT_HEX} VERBATIM)
add_custom_command(OUTPUT ${VX_WEB_DIR}/first_frame.js
  COMMAND ${VX_WEB_ASSETS} first-frame ${VX_WEB_DIR}/first_frame.js
  DEPENDS ${VX_WEB_ASSETS} VERBATIM)
list(APPEND VX_PAGE_COPIES ${VX_WEB_DIR}/font.js ${VX_WEB_DIR}/first_frame.js)
# The app's bitmap icons, drawn from the same font.
foreach(icon "icon-192.png;192" "icon-512.png;512" "icon-maskable-512.png;512;maskable")
  list(GET icon 0 name)
  list(GET icon 1 size)
  set(kind)
  list(LENGTH icon parts)
  if(parts GREATER 2)
    list(GET icon 2 kind)
  endif()
  add_custom_command(OUTPUT ${VX_WEB_DIR}/${name}
    COMMAND ${VX_WEB_ASSETS} icon ${VX_FONT_HEX} ${size} ${VX_WEB_DIR}/${name} ${kind}
    DEPENDS ${VX_WEB_ASSETS} ${VX_FONT_HEX} VERBATIM)
  list(APPEND VX_PAGE_COPIES ${VX_WEB_DIR}/${name})
endforeach()
add_custom_target(voltamperix-page DEPENDS ${VX_PAGE_COPIES})
add_dependencies(voltamperix-web voltamperix-page)
# Last, the page and its worker, named for the build that all the files
# above make together (`make web` builds this).
add_custom_command(OUTPUT ${VX_WEB_DIR}/index.html ${VX_WEB_DIR}/service_worker.js
  COMMAND ${VX_WEB_ASSETS} stamp ${VX_WEB_DIR} ${CMAKE_SOURCE_DIR}/web/index.html
    ${CMAKE_SOURCE_DIR}/web/service_worker.js
  DEPENDS voltamperix-web ${VX_PAGE_COPIES} ${VX_WEB_ASSETS} ${CMAKE_SOURCE_DIR}/web/index.html
    ${CMAKE_SOURCE_DIR}/web/service_worker.js VERBATIM)
add_custom_target(voltamperix-site DEPENDS ${VX_WEB_DIR}/index.html ${VX_WEB_DIR}/service_worker.js)
