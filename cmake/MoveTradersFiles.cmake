# Run by the install before the shipped files are copied (VX_PROGRAM_DIR: the program
# folder installed to, VX_SHIPPED_DIR: resources/, VX_APP_ID: the application id). A copy
# installed before the program folder was marked as made by the install kept the
# trader's files beside the programs, and its server dialog wrote the trader's list over
# the shipped brokers.xml: those files move to the user folder the installed terminal
# reads ($XDG_DATA_HOME/<AppID>, default ~/.local/share/<AppID>), so the install replaces
# none of them. A file of the same name already in the user folder stops the install
# before anything is copied. Such a copy's "icons" folder (now a link) goes.
set(program "$ENV{DESTDIR}${VX_PROGRAM_DIR}")
if(IS_DIRECTORY "${program}/icons" AND NOT IS_SYMLINK "${program}/icons")
  file(REMOVE_RECURSE "${program}/icons")
endif()
# A staged install (DESTDIR) is no trader's copy.
if(NOT "$ENV{DESTDIR}" STREQUAL "" OR NOT IS_DIRECTORY "${program}" OR EXISTS "${program}/vxterminal.installed")
  return()
endif()

file(GLOB traders LIST_DIRECTORIES false RELATIVE "${program}" "${program}/*.vxcfg" "${program}/*.bad"
     "${program}/*.bad-*")
foreach(name config.xml skin.xml datas.xml localorders.txt vxclient.log)
  if(EXISTS "${program}/${name}")
    list(APPEND traders ${name})
  endif()
endforeach()
if(EXISTS "${program}/brokers.xml")
  file(SHA256 "${program}/brokers.xml" installed)
  file(SHA256 "${VX_SHIPPED_DIR}/brokers.xml" shipped)
  if(NOT installed STREQUAL shipped)
    list(APPEND traders brokers.xml)
  endif()
endif()
if(NOT traders)
  return()
endif()

if("$ENV{XDG_DATA_HOME}" MATCHES "^/")
  set(user "$ENV{XDG_DATA_HOME}/${VX_APP_ID}")
else()
  set(user "$ENV{HOME}/.local/share/${VX_APP_ID}")
endif()
foreach(name ${traders})
  if(EXISTS "${user}/${name}")
    message(FATAL_ERROR "The trader's ${name} is both in ${program} (kept there by an earlier copy) and in ${user}; "
                        "nothing was installed. Keep the one you want in ${user}, remove the other, and install again.")
  endif()
endforeach()
file(MAKE_DIRECTORY "${user}")
file(CHMOD "${user}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
foreach(name ${traders})
  file(COPY_FILE "${program}/${name}" "${user}/${name}")
  # For their owner only, as every file of the user folder.
  file(CHMOD "${user}/${name}" PERMISSIONS OWNER_READ OWNER_WRITE)
  file(REMOVE "${program}/${name}")
  message(STATUS "Moved the trader's ${name} from the program folder to ${user}")
endforeach()
