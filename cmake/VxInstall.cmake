# Installing the terminal (cmake --install <build> --prefix <prefix>): the program folder
# (the programs and exactly the shipped files of resources/, never what a run left in the
# build's program folder) as lib/vxterminal, marked as made by the install
# (vxterminal.installed: such a copy keeps the trader's files in the user folder, so an
# install never replaces one), commands on the PATH in bin, and the desktop entry and the
# program's icon where the desktop looks for them (share/applications,
# share/icons/hicolor; the program folder's "icons" is a link there).
#
# The program folder is made whole beside the one installed before and then switched in
# its place (cmake/InstallTerminal.cmake): an install that stops on the way (a full disk,
# a file it may not write) leaves the earlier install as it was. Nothing is written into
# the build folder, which may belong to another user: the install keeps no
# install_manifest.txt there (scripts/uninstall.sh removes an install).
include(GNUInstallDirs)
file(STRINGS ${PROJECT_SOURCE_DIR}/resources/constant.xml app_id REGEX "<AppID>")
string(REGEX REPLACE ".*<AppID>([^<]*)</AppID>.*" "\\1" app_id "${app_id}")
install(CODE "
  set(VX_BUILT \"$<TARGET_FILE:vxterminal>;$<TARGET_FILE:vxsimbroker>;$<TARGET_FILE:ThostApi>\")
  set(VX_BUILD_DIR \"${CMAKE_BINARY_DIR}\")
  set(VX_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
  set(VX_APP_ID \"${app_id}\")
  set(VX_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(VX_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(VX_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/InstallTerminal.cmake\")
  # The install's last step: what CMake would do after it (keep install_manifest.txt in
  # the build folder) is not done.
  return()
")
