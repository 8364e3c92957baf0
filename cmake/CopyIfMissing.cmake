# cmake -DSRC=from -DDST=to -P CopyIfMissing.cmake: copies a shipped file that the user
# may edit in the program folder only when it is not there yet.
if(NOT EXISTS "${DST}")
  file(COPY_FILE "${SRC}" "${DST}")
endif()
