# Installing the terminal: the program folder (the programs and exactly the shipped files
# of resources/, never what a run left in the build's program folder) as lib/vxterminal,
# marked as made by the install (vxterminal.installed: such a copy keeps the trader's files
# in the user folder, so an install never replaces one), commands on the PATH in bin, and
# the desktop entry and the program's icon where the desktop looks for them
# (share/applications, share/icons/hicolor; the program folder's "icons" is a link there).
# The desktop entry is written at install time for the prefix installed to (cmake --install
# --prefix), so its program path is always the installed one. Nothing is written into the
# build folder, which may belong to another user.
include(GNUInstallDirs)
set(VX_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/vxterminal)

# Nothing is copied until every built file is there: an install never leaves a prefix
# half-done.
install(CODE "
  foreach(built \"$<TARGET_FILE:vxterminal>\" \"$<TARGET_FILE:vxsimbroker>\" \"$<TARGET_FILE:ThostApi>\")
    if(NOT EXISTS \"\${built}\")
      message(FATAL_ERROR \"\${built} has not been built, so nothing was installed. Build the programs first: \"
                          \"cmake --build ${CMAKE_BINARY_DIR} --target vxterminal vxsimbroker ThostApi\")
    endif()
  endforeach()
")
# A copy installed before the program folder was marked kept the trader's files beside the
# programs: they move to the user folder first.
file(STRINGS ${PROJECT_SOURCE_DIR}/resources/constant.xml app_id REGEX "<AppID>")
string(REGEX REPLACE ".*<AppID>([^<]*)</AppID>.*" "\\1" app_id "${app_id}")
install(CODE "
  set(VX_PROGRAM_DIR \"\${CMAKE_INSTALL_PREFIX}/${VX_INSTALL_PROGRAM_DIR}\")
  set(VX_SHIPPED_DIR \"${PROJECT_SOURCE_DIR}/resources\")
  set(VX_APP_ID \"${app_id}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/MoveTradersFiles.cmake\")
")

install(TARGETS vxterminal vxsimbroker RUNTIME DESTINATION ${VX_INSTALL_PROGRAM_DIR})
install(TARGETS ThostApi LIBRARY DESTINATION ${VX_INSTALL_PROGRAM_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION ${VX_INSTALL_PROGRAM_DIR} USE_SOURCE_PERMISSIONS
        PATTERN CMakeLists.txt EXCLUDE PATTERN icons EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vxterminal.installed DESTINATION ${VX_INSTALL_PROGRAM_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The commands: links in bin to the programs in the program folder (which the programs
# find their shipped files beside); the program folder's icons: a link to the desktop's.
set(links ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${links})
file(RELATIVE_PATH to_programs /${CMAKE_INSTALL_BINDIR} /${VX_INSTALL_PROGRAM_DIR})
foreach(program vxterminal vxsimbroker)
  file(CREATE_LINK ${to_programs}/${program} ${links}/${program} SYMBOLIC)
  install(FILES ${links}/${program} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()
file(RELATIVE_PATH to_icons /${VX_INSTALL_PROGRAM_DIR} /${CMAKE_INSTALL_DATADIR}/icons)
file(CREATE_LINK ${to_icons} ${links}/icons SYMBOLIC)
install(FILES ${links}/icons DESTINATION ${VX_INSTALL_PROGRAM_DIR})

# The desktop entry names the command of the prefix installed to.
install(CODE "
  set(VX_INSTALLED_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/vxterminal\")
  file(READ \"${PROJECT_SOURCE_DIR}/packaging/vxterminal.desktop.in\" template)
  string(CONFIGURE \"\${template}\" text @ONLY)
  set(entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/vxterminal.desktop\")
  set(installed)
  if(EXISTS \"\${entry}\")
    file(READ \"\${entry}\" installed)
  endif()
  if(installed STREQUAL text)
    message(STATUS \"Up-to-date: \${entry}\")
  else()
    message(STATUS \"Installing: \${entry}\")
    file(WRITE \"\${entry}\" \"\${text}\")
  endif()
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${entry}\")
")
