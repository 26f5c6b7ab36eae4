# Holds the plugin to its export list (src/exports.list), both ways:
#   - the built library's dynamic symbol table defines exactly the listed
#     symbols;
#   - the plugin's objects (the static archive of the same objects) give
#     exactly the listed symbols default visibility. The sources build with
#     hidden visibility, so those are the declarations marked for export in
#     the headers: a marked declaration missing from the list, or a listed
#     symbol whose declaration is not marked, fails.
#
#   cmake -DLIST=exports.list -DLIBRARY=libtarvel_screen.so -DOBJECTS=libtarvel_static.a -P check_exports.cmake

# A symbol's C++ name for the messages.
function(readable symbol out)
  execute_process(COMMAND c++filt ${symbol} OUTPUT_VARIABLE name OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(name STREQUAL "" OR name STREQUAL symbol)
    set(${out} "${symbol}" PARENT_SCOPE)
  else()
    set(${out} "${symbol} (${name})" PARENT_SCOPE)
  endif()
endfunction()

# Reports what one side has and the list has not, and the reverse.
function(compare what found)
  foreach(symbol ${found})
    list(FIND listed "${symbol}" at)
    if(at EQUAL -1)
      readable(${symbol} name)
      message(SEND_ERROR "${what} ${name}, which src/exports.list does not list")
    endif()
  endforeach()
  foreach(symbol ${listed})
    list(FIND found "${symbol}" at)
    if(at EQUAL -1)
      readable(${symbol} name)
      message(SEND_ERROR "src/exports.list lists ${name}, but not ${what}")
    endif()
  endforeach()
endfunction()

file(STRINGS ${LIST} lines REGEX "^[^#]")
set(listed "")
foreach(line ${lines})
  string(STRIP "${line}" line)
  if(line)
    list(APPEND listed "${line}")
  endif()
endforeach()
list(LENGTH listed count)
if(count EQUAL 0)
  message(FATAL_ERROR "${LIST} lists no symbol")
endif()

# What the library exports.
execute_process(COMMAND nm -D --defined-only ${LIBRARY} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" out "${out}")
set(exported "")
foreach(line ${out})
  if(line MATCHES "^[0-9a-f]+ [A-Za-z] (.+)$")
    list(APPEND exported "${CMAKE_MATCH_1}")
  endif()
endforeach()
compare("the library exports" "${exported}")

# What the objects mark for export: defined global symbols of default
# visibility. The standard library's template instances are weak, not global.
execute_process(COMMAND readelf -sW ${OBJECTS} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${OBJECTS}")
endif()
string(REPLACE "\n" ";" out "${out}")
set(marked "")
foreach(line ${out})
  if(line MATCHES "^ *[0-9]+: [0-9a-f]+ +[0-9]+ [A-Z_]+ +GLOBAL +DEFAULT +[0-9]+ (.+)$")
    list(APPEND marked "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES marked)
compare("the sources mark for export" "${marked}")

message(STATUS "${count} exported symbols, each listed and marked")
