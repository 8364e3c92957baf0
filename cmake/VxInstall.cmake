# Installing the terminal: the program folder (the programs with the shipped files beside
# them) as lib/vxterminal, and the desktop entry and the program's icon where the desktop
# looks for them (share/applications, share/icons/hicolor). The desktop entry is made at
# configure time with the installed program's path, and checked by a test.
include(GNUInstallDirs)
set(VX_INSTALLED_PROGRAM ${CMAKE_INSTALL_FULL_LIBDIR}/vxterminal/vxterminal)
set(VX_DESKTOP_ENTRY ${CMAKE_BINARY_DIR}/vxterminal.desktop CACHE INTERNAL "the desktop entry to install")
configure_file(${PROJECT_SOURCE_DIR}/packaging/vxterminal.desktop.in ${VX_DESKTOP_ENTRY} @ONLY)

install(DIRECTORY ${VX_PROGRAM_DIR}/ DESTINATION ${CMAKE_INSTALL_LIBDIR}/vxterminal USE_SOURCE_PERMISSIONS)
install(FILES ${VX_DESKTOP_ENTRY} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
