# Holds the plugin to its export list (src/exports.list), both ways:
#   - the built library's dynamic symbol table defines exactly the listed
#     symbols;
#   - the plugin's objects (the static archives of the same objects: the
#     plugin's own and its core's) give
#     exactly the listed symbols default visibility. The sources build with
#     hidden visibility, so those are the declarations marked for export in
#     the headers: a marked declaration missing from the list, or a listed
#     symbol whose declaration is not marked, fails.
#
#   cmake -DLIST=exports.list -DLIBRARY=libtarvel_screen.so -DOBJECTS=libtarvel_static.a -DCORE=libtarvel_core.a \
#     -P check_exports.cmake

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
set(mismatches 0)
function(compare what found)
  set(unlisted ${found})
  list(REMOVE_ITEM unlisted ${listed})
  set(absent ${listed})
  if(found)
    list(REMOVE_ITEM absent ${found})
  endif()
  foreach(symbol ${unlisted})
    readable(${symbol} name)
    message(SEND_ERROR "${what} ${name}, which src/exports.list does not list")
  endforeach()
  foreach(symbol ${absent})
    readable(${symbol} name)
    message(SEND_ERROR "src/exports.list lists ${name}, but not ${what}")
  endforeach()
  list(LENGTH unlisted a)
  list(LENGTH absent b)
  math(EXPR n "${mismatches} + ${a} + ${b}")
  set(mismatches ${n} PARENT_SCOPE)
endfunction()

# The symbols a command lists, one a line: the first group of regex.
function(symbols_of command regex out)
  execute_process(COMMAND ${command} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${command} failed")
  endif()
  string(REPLACE "\n" ";" lines "${text}")
  set(symbols "")
  foreach(line ${lines})
    if(line MATCHES "${regex}")
      list(APPEND symbols "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES symbols)
  set(${out} "${symbols}" PARENT_SCOPE)
endfunction()

get_filename_component(list_folder ${LIST} DIRECTORY)
include(${list_folder}/export_list.cmake)
read_export_list(${LIST} listed)
list(LENGTH listed count)
if(count EQUAL 0)
  message(FATAL_ERROR "${LIST} lists no symbol")
endif()

# What the library exports.
symbols_of("nm;-D;--defined-only;${LIBRARY}" "^[0-9a-f]+ [A-Za-z] (.+)$" exported)
compare("the library exports" "${exported}")

# What the objects mark for export: defined global symbols of default
# visibility. The standard library's template instances are weak, not global.
symbols_of("readelf;-sW;${OBJECTS};${CORE}" "^ *[0-9]+: [0-9a-f]+ +[0-9]+ [A-Z_]+ +GLOBAL +DEFAULT +[0-9]+ (.+)$" marked)
compare("the sources mark for export" "${marked}")

if(mismatches EQUAL 0)
  message(STATUS "${count} exported symbols, each listed and marked")
endif()
