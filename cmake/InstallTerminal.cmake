# The install, run by cmake --install (cmake/VxInstall.cmake sets VX_BUILT: the programs,
# VX_BUILD_DIR, VX_SOURCE_DIR, VX_APP_ID, VX_LIBDIR, VX_BINDIR, VX_DATADIR).
#
# 1. Nothing is done until every built file is there.
# 2. A copy installed before its program folder was marked gives the trader's files it
#    kept beside the programs to the user folder (MoveTradersFiles.cmake).
# 3. The new program folder is made whole as <program>.new (with what the earlier one
#    holds and this version does not ship), and the icons, desktop entry and commands are
#    put in place (each file replaced in one step), by a cmake of its own
#    (StageInstall.cmake): when it stops, <program>.new goes and the install stops with
#    the earlier program folder as it was.
# 4. The earlier folder is renamed <program>.old, the new one takes its name (when that
#    fails, the earlier one gets its name back) and <program>.old goes. An install stopped
#    between the two renames is mended by the next one.
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(program "${prefix}/${VX_LIBDIR}/vxterminal")

foreach(built ${VX_BUILT})
  if(NOT EXISTS "${built}")
    message(FATAL_ERROR "${built} has not been built, so nothing was installed. Build the programs first: "
                        "cmake --build ${VX_BUILD_DIR} --target vxterminal vxsimbroker ThostApi")
  endif()
endforeach()

# An earlier install stopped between its renames: its program folder gets its name back,
# or, renamed already, the folder it replaced goes.
if(IS_DIRECTORY "${program}.old")
  if(NOT EXISTS "${program}")
    file(RENAME "${program}.old" "${program}")
    message(STATUS "Restored the program folder an earlier install left as ${program}.old")
  else()
    file(REMOVE_RECURSE "${program}.old")
  endif()
endif()

set(VX_PROGRAM_DIR "${CMAKE_INSTALL_PREFIX}/${VX_LIBDIR}/vxterminal")
set(VX_SHIPPED_DIR "${VX_SOURCE_DIR}/resources")
include("${VX_SOURCE_DIR}/cmake/MoveTradersFiles.cmake")

file(REMOVE_RECURSE "${program}.new")
execute_process(
  COMMAND "${CMAKE_COMMAND}" "-DVX_PREFIX=${prefix}" "-DVX_INSTALLED_PREFIX=${CMAKE_INSTALL_PREFIX}"
          "-DVX_BUILT=${VX_BUILT}" "-DVX_SOURCE_DIR=${VX_SOURCE_DIR}" "-DVX_LIBDIR=${VX_LIBDIR}"
          "-DVX_BINDIR=${VX_BINDIR}" "-DVX_DATADIR=${VX_DATADIR}" -P "${VX_SOURCE_DIR}/cmake/StageInstall.cmake"
  RESULT_VARIABLE staged)
if(NOT staged EQUAL 0)
  file(REMOVE_RECURSE "${program}.new")
  message(FATAL_ERROR "The install stopped (see above) before it replaced the program folder ${program}: "
                      "an earlier install there is as it was.")
endif()

if(IS_DIRECTORY "${program}")
  file(RENAME "${program}" "${program}.old")
endif()
file(RENAME "${program}.new" "${program}" RESULT switched)
if(NOT switched EQUAL 0)
  if(IS_DIRECTORY "${program}.old")
    file(RENAME "${program}.old" "${program}")
  endif()
  message(FATAL_ERROR "Cannot put the new program folder in place of ${program} (${switched}): "
                      "an earlier install there is as it was; the new one is left as ${program}.new.")
endif()
file(REMOVE_RECURSE "${program}.old")
message(STATUS "Installed: ${program}")
