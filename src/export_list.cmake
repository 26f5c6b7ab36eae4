# Reads the export list (exports.list beside this file) into a CMake list:
# one symbol a line; blank lines and lines starting with "#" are skipped.
# The link's version script and the export check both read it this way.
function(read_export_list file out)
  file(STRINGS ${file} lines REGEX "^[^#]")
  set(symbols "")
  foreach(line ${lines})
    string(STRIP "${line}" line)
    if(line)
      list(APPEND symbols "${line}")
    endif()
  endforeach()
  set(${out} "${symbols}" PARENT_SCOPE)
endfunction()
