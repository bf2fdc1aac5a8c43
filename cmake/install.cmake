# What `make install`, and so the Debian package, puts in place: the program
# and the replay tool, their manual pages (compressed, as Debian keeps them,
# where gzip is at hand), the user's part of the README, the copyright file
# and the upstream changelog, and the desktop entry that opens the program in
# a terminal.
include(GNUInstallDirs)
install(TARGETS voltamperix voltamperix-replay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(VX_PACKAGE_DOCS ${CMAKE_BINARY_DIR}/package-docs)
set(VX_MAN_PAGES voltamperix voltamperix-replay)
# One copyright file, in the form Debian reads, for every installed copy.
set(VX_COPYRIGHT ${CMAKE_SOURCE_DIR}/debian/copyright)
file(MAKE_DIRECTORY ${VX_PACKAGE_DOCS})
add_custom_command(OUTPUT ${VX_PACKAGE_DOCS}/README.md
  COMMAND ${CMAKE_COMMAND} -DREADME=${CMAKE_SOURCE_DIR}/README.md
    -DOUT=${VX_PACKAGE_DOCS}/README.md -P ${CMAKE_SOURCE_DIR}/cmake/user_readme.cmake
  DEPENDS README.md cmake/user_readme.cmake VERBATIM)
find_program(VX_GZIP gzip)
if(VX_GZIP)
  set(VX_PACKAGE_DOC_FILES)
  foreach(page ${VX_MAN_PAGES})
    add_custom_command(OUTPUT ${VX_PACKAGE_DOCS}/${page}.1.gz
      COMMAND ${VX_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/man/${page}.1 > ${VX_PACKAGE_DOCS}/${page}.1.gz
      DEPENDS man/${page}.1 VERBATIM)
    install(FILES ${VX_PACKAGE_DOCS}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    list(APPEND VX_PACKAGE_DOC_FILES ${VX_PACKAGE_DOCS}/${page}.1.gz)
  endforeach()
  foreach(doc ${CMAKE_SOURCE_DIR}/packaging/changelog ${VX_PACKAGE_DOCS}/README.md)
    get_filename_component(name ${doc} NAME)
    add_custom_command(OUTPUT ${VX_PACKAGE_DOCS}/${name}.gz
      COMMAND ${VX_GZIP} -9n -c ${doc} > ${VX_PACKAGE_DOCS}/${name}.gz
      DEPENDS ${doc} VERBATIM)
    list(APPEND VX_PACKAGE_DOC_FILES ${VX_PACKAGE_DOCS}/${name}.gz)
  endforeach()
  add_custom_target(package_docs ALL DEPENDS ${VX_PACKAGE_DOC_FILES})
  install(FILES ${VX_COPYRIGHT} ${VX_PACKAGE_DOCS}/changelog.gz ${VX_PACKAGE_DOCS}/README.md.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  add_custom_target(package_docs ALL DEPENDS ${VX_PACKAGE_DOCS}/README.md)
  foreach(page ${VX_MAN_PAGES})
    install(FILES man/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
  install(FILES ${VX_COPYRIGHT} packaging/changelog ${VX_PACKAGE_DOCS}/README.md
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES packaging/voltamperix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
