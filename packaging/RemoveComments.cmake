# Run by cpack once the files are staged and before it packs them
# (CPACK_PRE_BUILD_SCRIPTS): the compilers' .comment section taken out of
# every program and library, as Debian's own packages have them. Their build
# IDs stay, and with them the -dbgsym packages' file names.
find_program(LEDSCREEN_OBJCOPY objcopy REQUIRED)
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file ${staged})
  if(IS_SYMLINK ${file})
    continue()
  endif()
  file(READ ${file} magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND ${LEDSCREEN_OBJCOPY} --remove-section=.comment ${file} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "objcopy could not take the .comment section out of ${file}")
    endif()
  endif()
endforeach()
