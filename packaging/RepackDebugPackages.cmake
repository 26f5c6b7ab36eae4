# Run by cpack after it has made the packages (CPACK_POST_BUILD_SCRIPTS): each
# -dbgsym package repacked as Debian has them (packaging/debian/repack-dbgsym.sh).
foreach(file ${CPACK_PACKAGE_FILES})
  if(file MATCHES "-dbgsym_[^/]*\\.ddeb$")
    execute_process(COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/debian/repack-dbgsym.sh ${file} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "repacking ${file} failed")
    endif()
  endif()
endforeach()
