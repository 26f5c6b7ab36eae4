# ledscreen_source_date_epoch(VAR): the time the packages are dated with, in
# seconds since 1970 (UTC), the same for every build of one commit:
#   - SOURCE_DATE_EPOCH from the environment, when it is set;
#   - else the committer's time of the last commit, when the sources are a
#     git checkout;
#   - else midnight (UTC) of the date of CHANGELOG.md's top entry
#     ("## VERSION - YYYY-MM-DD").
function(ledscreen_source_date_epoch var)
  if(DEFINED ENV{SOURCE_DATE_EPOCH} AND "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    set(${var} $ENV{SOURCE_DATE_EPOCH} PARENT_SCOPE)
    return()
  endif()
  find_program(LEDSCREEN_GIT_EXECUTABLE git)
  if(LEDSCREEN_GIT_EXECUTABLE)
    execute_process(COMMAND ${LEDSCREEN_GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
    if(status EQUAL 0 AND epoch MATCHES "^[0-9]+$")
      set(${var} ${epoch} PARENT_SCOPE)
      return()
    endif()
  endif()
  file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md entries REGEX "^## [0-9.]+ - [0-9]+-[0-9]+-[0-9]+")
  list(GET entries 0 top)
  if(NOT top MATCHES " - ([0-9]+)-0*([0-9]+)-0*([0-9]+)")
    message(FATAL_ERROR "CHANGELOG.md has no entry dated YYYY-MM-DD to date the packages with")
  endif()
  # Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
  set(y ${CMAKE_MATCH_1})
  set(m ${CMAKE_MATCH_2})
  set(d ${CMAKE_MATCH_3})
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  if(m GREATER 2)
    math(EXPR mp "${m} - 3")
  else()
    math(EXPR mp "${m} + 9")
  endif()
  math(EXPR doy "(153 * ${mp} + 2) / 5 + ${d} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR days "${era} * 146097 + ${doe} - 719468")
  math(EXPR epoch "${days} * 86400")
  set(${var} ${epoch} PARENT_SCOPE)
endfunction()
