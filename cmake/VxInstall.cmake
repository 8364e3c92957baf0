# Installing the terminal: the program folder (the programs and exactly the shipped files
# of resources/, never what a run left in the build's program folder) as lib/vxterminal,
# commands on the PATH in bin, and the desktop entry and the program's icon where the
# desktop looks for them (share/applications, share/icons/hicolor). The desktop entry is
# written at install time for the prefix installed to (cmake --install --prefix), so its
# program path is always the installed one.
include(GNUInstallDirs)
set(VX_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/vxterminal)

install(TARGETS vxterminal vxsimbroker RUNTIME DESTINATION ${VX_INSTALL_PROGRAM_DIR})
install(TARGETS ThostApi LIBRARY DESTINATION ${VX_INSTALL_PROGRAM_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION ${VX_INSTALL_PROGRAM_DIR} USE_SOURCE_PERMISSIONS
        PATTERN CMakeLists.txt EXCLUDE)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The commands: links in bin to the programs in the program folder (which the programs
# find their shipped files beside).
set(links ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${links})
file(RELATIVE_PATH to_programs /${CMAKE_INSTALL_BINDIR} /${VX_INSTALL_PROGRAM_DIR})
foreach(program vxterminal vxsimbroker)
  file(CREATE_LINK ${to_programs}/${program} ${links}/${program} SYMBOLIC)
  install(FILES ${links}/${program} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

# The desktop entry names the command of the prefix installed to.
install(CODE "
  set(VX_INSTALLED_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/vxterminal\")
  configure_file(\"${PROJECT_SOURCE_DIR}/packaging/vxterminal.desktop.in\" \"${CMAKE_BINARY_DIR}/vxterminal.desktop\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\" TYPE FILE
       FILES \"${CMAKE_BINARY_DIR}/vxterminal.desktop\")
")
