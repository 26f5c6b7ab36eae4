# Fails when the plugin's dynamic symbol table defines anything beyond the
# entry function and the text functions.
execute_process(COMMAND nm -D --defined-only -C ${LIBRARY} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
set(allowed
  "VXPLUGIN_GetPluginInterface"
  "GBcode_Unicode(unsigned char*, unsigned char*)"
  "Unicode_GBcode(unsigned char*, unsigned char*)"
  "UnicodeToUTF_8(unsigned char*, unsigned char*)"
  "UTF_8ToGB2312(unsigned char*, int, unsigned char*, int)"
  "GB2312ToUTF_8(unsigned char*, int, unsigned char*, int)"
  "is_str_utf8(char const*, int)"
  "base64_encode[abi:cxx11](unsigned char const*, unsigned int)"
  "base64_decode(std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&)")
string(REPLACE "\n" ";" lines "${out}")
set(found "")
foreach(line ${lines})
  string(REGEX REPLACE "^[0-9a-f]+ [A-Za-z] " "" name "${line}")
  if(name STREQUAL "")
    continue()
  endif()
  list(FIND allowed "${name}" idx)
  if(idx EQUAL -1)
    message(SEND_ERROR "unexpected exported symbol: ${name}")
  endif()
  list(APPEND found "${name}")
endforeach()
foreach(name ${allowed})
  list(FIND found "${name}" idx)
  if(idx EQUAL -1)
    message(SEND_ERROR "missing exported symbol: ${name}")
  endif()
endforeach()
list(LENGTH found n)
message(STATUS "${n} exported symbols, all published")
