# Holds the plugin and the platform stand-ins to having no thread-local
# storage of their own. A library a host loads with dlopen gets its TLS as a
# dynamic block per thread, which sanitizer runtimes and debuggers of the
# host's own build scan badly; the initial-exec model instead takes room a
# dlopen may not have. So each library must have:
#   - no PT_TLS program header (no thread_local variable of its own);
#   - no STATIC_TLS flag (DF_STATIC_TLS: TLS accessed with the initial-exec model);
#   - no __tls_get_addr among its undefined symbols (no access to anyone's
#     dynamic TLS, such as the C++ library's thread_local state behind std::call_once).
#
#   cmake -DLIBRARIES=a.so;b.so -P check_no_tls.cmake

if(NOT LIBRARIES)
  message(FATAL_ERROR "no library to check: -DLIBRARIES=...")
endif()

set(faults 0)
foreach(library ${LIBRARIES})
  get_filename_component(name ${library} NAME)
  # The program headers, the dynamic section and the dynamic symbols.
  foreach(part "segments;-lW" "dynamic;-dW" "symbols;--dyn-syms;-W")
    list(POP_FRONT part key)
    execute_process(COMMAND readelf ${part} ${library} OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR NOT errors STREQUAL "")
      message(FATAL_ERROR "readelf ${part} ${library} failed: ${errors}")
    endif()
    set(${key} "${text}")
  endforeach()

  # Holds the reading to the format read: every shared library has a LOAD
  # segment and NEEDED entries, and a C++ one imports symbols.
  if(NOT segments MATCHES "\n +LOAD +0x")
    message(FATAL_ERROR "readelf -lW ${library} shows no LOAD segment: cannot read its segments")
  endif()
  if(NOT dynamic MATCHES "\\(NEEDED\\)")
    message(FATAL_ERROR "readelf -dW ${library} shows no NEEDED entry: cannot read its dynamic section")
  endif()
  if(NOT symbols MATCHES " UND ")
    message(FATAL_ERROR "readelf --dyn-syms ${library} shows no undefined symbol: cannot read its symbols")
  endif()

  if(segments MATCHES "\n +TLS +0x")
    message(SEND_ERROR "${name} has a TLS segment: a thread_local variable of its own")
    math(EXPR faults "${faults} + 1")
  endif()
  if(dynamic MATCHES "STATIC_TLS")
    message(SEND_ERROR "${name} is flagged STATIC_TLS: it uses the initial-exec TLS model")
    math(EXPR faults "${faults} + 1")
  endif()
  if(symbols MATCHES "UND __tls_get_addr")
    message(SEND_ERROR "${name} calls __tls_get_addr: it reaches dynamic thread-local storage")
    math(EXPR faults "${faults} + 1")
  endif()
endforeach()

if(faults EQUAL 0)
  list(LENGTH LIBRARIES count)
  message(STATUS "${count} libraries without thread-local storage")
endif()
