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
# 4. The earlier folder is renamed <program>.old (or .old-2, .old-3, ... while an earlier
#    one could not be removed), the new one takes its name (when that fails, the earlier
#    one gets its name back) and the folders replaced go. One that cannot go (a folder in
#    it that the installing user may not write) is named with what to do, and is passed
#    over by later installs. An install stopped between the two renames is mended by the
#    next one. A terminal or broker running from the earlier folder is named: it runs the
#    earlier version until it is restarted.
# 5. The commands are named with their path: a bin folder this install made is on the
#    PATH only from the next login.
#
# A relative prefix (--prefix .local) is taken from the folder the install runs in, as
# CMake's own install takes it: the desktop entry and the messages name the commands with
# their whole path, which a desktop's menu runs from anywhere.
get_filename_component(CMAKE_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(program "${prefix}/${VX_LIBDIR}/vxterminal")

# Program folders earlier installs replaced and left behind (<program>.old, .old-2, ...),
# and the number of the one renamed last (1 for .old, 0 for none).
function(replaced_folders out last)
  file(GLOB found LIST_DIRECTORIES true "${program}.old" "${program}.old-*")
  set(number 0)
  foreach(folder ${found})
    if(folder STREQUAL "${program}.old" AND number LESS 1)
      set(number 1)
    elseif(folder MATCHES "\\.old-([0-9]+)$" AND CMAKE_MATCH_1 GREATER number)
      set(number "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
  set(${last} ${number} PARENT_SCOPE)
endfunction()
# The name of the program folder replaced as number `number` (1: .old).
function(replaced_name number out)
  if(number EQUAL 1)
    set(${out} "${program}.old" PARENT_SCOPE)
  else()
    set(${out} "${program}.old-${number}" PARENT_SCOPE)
  endif()
endfunction()

foreach(built ${VX_BUILT})
  if(NOT EXISTS "${built}")
    message(FATAL_ERROR "${built} has not been built, so nothing was installed. Build the programs first: "
                        "cmake --build ${VX_BUILD_DIR} --target vxterminal vxsimbroker ThostApi")
  endif()
endforeach()

# An earlier install stopped between its renames: its program folder gets its name back.
replaced_folders(replaced number)
if(number GREATER 0 AND NOT EXISTS "${program}")
  replaced_name(${number} last)
  file(RENAME "${last}" "${program}" RESULT restored)
  if(NOT restored EQUAL 0)
    message(FATAL_ERROR "Cannot give the program folder an earlier install left as ${last} its name ${program} "
                        "back (${restored}): nothing was installed.")
  endif()
  message(STATUS "Restored the program folder an earlier install left as ${last}")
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

# The terminals and brokers that run from the earlier folder: they go on with the earlier
# version until they are restarted. A terminal's program cannot be read by its user (it
# forbids it, as core dumps): its command line names it (scripts/install-processes.sh).
set(earlier_running "")
if(IS_DIRECTORY "${program}")
  get_filename_component(real "${program}" REALPATH)
  execute_process(COMMAND bash "${VX_SOURCE_DIR}/scripts/install-processes.sh" "${prefix}" "${real}"
                  OUTPUT_VARIABLE found ERROR_QUIET)
  string(REGEX MATCHALL "vx(terminal|simbroker) [0-9]+ " found "${found}")
  foreach(line ${found})
    string(REGEX REPLACE "^(vx[a-z]+) ([0-9]+) $" "\\1 (pid \\2)" named "${line}")
    list(APPEND earlier_running "${named}")
  endforeach()
endif()

# The earlier folder steps aside under a name no folder left behind has.
set(aside "")
if(IS_DIRECTORY "${program}")
  replaced_folders(replaced number)
  math(EXPR number "${number} + 1")
  replaced_name(${number} aside)
  file(RENAME "${program}" "${aside}" RESULT renamed)
  if(NOT renamed EQUAL 0)
    file(REMOVE_RECURSE "${program}.new")
    message(FATAL_ERROR "Cannot move the earlier program folder ${program} aside to ${aside} (${renamed}): "
                        "nothing was installed; the earlier install there is as it was.")
  endif()
endif()
file(RENAME "${program}.new" "${program}" RESULT switched)
if(NOT switched EQUAL 0)
  if(aside)
    file(RENAME "${aside}" "${program}")
  endif()
  message(FATAL_ERROR "Cannot put the new program folder in place of ${program} (${switched}): "
                      "an earlier install there is as it was; the new one is left as ${program}.new.")
endif()
message(STATUS "Installed: ${program}")
if(earlier_running)
  list(JOIN earlier_running ", " named)
  message(NOTICE "These still run the earlier version until they are restarted: ${named}.")
endif()

# The folders replaced go; what this user may not remove is named, with its owner.
replaced_folders(replaced number)
set(left "")
foreach(folder ${replaced})
  file(REMOVE_RECURSE "${folder}")
  if(EXISTS "${folder}")
    list(APPEND left "${folder}")
  endif()
endforeach()
if(left)
  execute_process(COMMAND find ${left} -type d ! -writable -printf "  %p (owner %u)\n"
                  OUTPUT_VARIABLE blocking ERROR_QUIET)
  list(JOIN left " " named)
  # A warning of the install's own, without CMake's account of where the script said it.
  message(NOTICE "Warning: The install is done, but the program folder it replaced (or one an earlier install left) "
                  "could not be removed: ${named}. This user may not remove what these folders in it hold:\n"
                  "${blocking}Remove ${named} as their owner (for one: sudo rm -rf ${named}). Meanwhile it only "
                  "takes room: later installs pass it over.")
endif()

# The commands with their path.
set(bin "${CMAKE_INSTALL_PREFIX}/${VX_BINDIR}")
if("$ENV{XDG_DATA_HOME}" MATCHES "^/")
  set(days "$ENV{XDG_DATA_HOME}/vxsimbroker")
else()
  set(days "~/.local/share/vxsimbroker")
endif()
message(NOTICE "Start the terminal from the desktop's menu, or with: ${bin}/vxterminal\n"
               "Start the simulated broker before logging in, with: ${bin}/vxsimbroker --data ${days}")
string(REPLACE ":" ";" path "$ENV{PATH}")
list(FIND path "${bin}" on_path)
list(FIND path "${bin}/" on_path_too)
if(on_path LESS 0 AND on_path_too LESS 0)
  set(later "")
  if(bin STREQUAL "$ENV{HOME}/.local/bin")
    set(later " (Debian's ~/.profile puts ~/.local/bin on the PATH at the next login, now that it exists.)")
  endif()
  message(NOTICE "${bin} is not on this shell's PATH: give the commands with their path, as above.${later}")
endif()
