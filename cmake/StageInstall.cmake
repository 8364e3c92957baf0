# cmake -DVX_PREFIX=... -P StageInstall.cmake, run by InstallTerminal.cmake: makes the new
# program folder <prefix>/<libdir>/vxterminal.new (the programs, the shipped files of
# resources/ but the developers' notes, the mark of an installed copy, the link to the
# icons, and what the earlier program folder holds beyond what this version ships), then
# puts the icons, the desktop entry (naming the command of the prefix installed to,
# VX_INSTALLED_PREFIX) and the commands in bin in place, each file replaced in one step,
# and a file already as it would be left alone. Any failure stops it with a message
# naming the file.
cmake_minimum_required(VERSION 3.21)
set(program "${VX_PREFIX}/${VX_LIBDIR}/vxterminal")
set(staged "${program}.new")
set(data 644)
set(programs OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(files OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# Puts `source` (a file, or the text of a link when `link` is set) at `target` in one step,
# unless it is there already.
function(replace_file source target link)
  if(link)
    if(IS_SYMLINK "${target}")
      file(READ_SYMLINK "${target}" now)
      if(now STREQUAL source)
        message(STATUS "Up-to-date: ${target}")
        return()
      endif()
    endif()
  elseif(EXISTS "${target}" AND NOT IS_SYMLINK "${target}")
    file(SHA256 "${source}" wanted)
    file(SHA256 "${target}" now)
    if(now STREQUAL wanted)
      message(STATUS "Up-to-date: ${target}")
      return()
    endif()
  endif()
  get_filename_component(folder "${target}" DIRECTORY)
  get_filename_component(name "${target}" NAME)
  file(MAKE_DIRECTORY "${folder}")
  set(next "${folder}/.${name}.new")
  file(REMOVE "${next}")
  if(link)
    file(CREATE_LINK "${source}" "${next}" RESULT failed SYMBOLIC)
  else()
    file(COPY_FILE "${source}" "${next}" RESULT failed)
    if(NOT failed)
      file(CHMOD "${next}" PERMISSIONS ${files})
    endif()
  endif()
  if(NOT failed)
    file(RENAME "${next}" "${target}" RESULT failed)
  endif()
  if(failed)
    file(REMOVE "${next}")
    message(FATAL_ERROR "Cannot install ${target}: ${failed}")
  endif()
  message(STATUS "Installing: ${target}")
endfunction()

# The program folder.
file(MAKE_DIRECTORY "${staged}")
file(CHMOD "${staged}" PERMISSIONS ${programs})
list(GET VX_BUILT 2 library)
list(REMOVE_AT VX_BUILT 2)
file(COPY ${VX_BUILT} DESTINATION "${staged}" FILE_PERMISSIONS ${programs})
file(COPY "${library}" DESTINATION "${staged}" FILE_PERMISSIONS ${files})
# The developers' notes beside the shipped files (*.md) are no file of the program's.
file(GLOB_RECURSE notes LIST_DIRECTORIES false RELATIVE "${VX_SOURCE_DIR}/resources" "${VX_SOURCE_DIR}/resources/*.md")
file(COPY "${VX_SOURCE_DIR}/resources/" DESTINATION "${staged}" FILE_PERMISSIONS ${files} DIRECTORY_PERMISSIONS ${programs}
     PATTERN CMakeLists.txt EXCLUDE PATTERN icons EXCLUDE PATTERN *.md EXCLUDE)
file(COPY "${VX_SOURCE_DIR}/packaging/vxterminal.installed" DESTINATION "${staged}" FILE_PERMISSIONS ${files})
file(RELATIVE_PATH to_icons "/${VX_LIBDIR}/vxterminal" "/${VX_DATADIR}/icons")
file(CREATE_LINK "${to_icons}" "${staged}/icons" SYMBOLIC)
# What the earlier program folder holds and this version does not ship stays in it (but
# the notes an earlier install took for shipped files).
if(IS_DIRECTORY "${program}")
  file(GLOB_RECURSE earlier LIST_DIRECTORIES false RELATIVE "${program}" "${program}/*")
  foreach(name ${earlier})
    if(NOT EXISTS "${staged}/${name}" AND NOT IS_SYMLINK "${staged}/${name}" AND NOT name IN_LIST notes)
      get_filename_component(folder "${staged}/${name}" DIRECTORY)
      file(MAKE_DIRECTORY "${folder}")
      file(COPY_FILE "${program}/${name}" "${staged}/${name}")
      message(STATUS "Kept ${name}, which the earlier program folder held")
    endif()
  endforeach()
endif()
message(STATUS "Made the program folder ${staged}")

# The icons the desktop shows.
set(icons "${VX_SOURCE_DIR}/resources/icons")
file(GLOB_RECURSE shipped_icons LIST_DIRECTORIES false RELATIVE "${icons}" "${icons}/*")
foreach(icon ${shipped_icons})
  replace_file("${icons}/${icon}" "${VX_PREFIX}/${VX_DATADIR}/icons/${icon}" "")
endforeach()

# The desktop entry names the command of the prefix installed to.
set(VX_INSTALLED_PROGRAM "${VX_INSTALLED_PREFIX}/${VX_BINDIR}/vxterminal")
file(READ "${VX_SOURCE_DIR}/packaging/vxterminal.desktop.in" template)
string(CONFIGURE "${template}" text @ONLY)
set(entry_text "${staged}/vxterminal.desktop")
file(WRITE "${entry_text}" "${text}")
replace_file("${entry_text}" "${VX_PREFIX}/${VX_DATADIR}/applications/vxterminal.desktop" "")
file(REMOVE "${entry_text}")

# The commands: links in bin to the programs in the program folder (which the programs
# find their shipped files beside).
file(RELATIVE_PATH to_programs "/${VX_BINDIR}" "/${VX_LIBDIR}/vxterminal")
foreach(command vxterminal vxsimbroker)
  replace_file("${to_programs}/${command}" "${VX_PREFIX}/${VX_BINDIR}/${command}" ON)
endforeach()
