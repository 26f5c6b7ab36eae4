#ifndef STRING_GLOBALBASE64FUN_H
#define STRING_GLOBALBASE64FUN_H

#include <string>

// Base64 with the standard alphabet and "=" padding, no line breaks.
//
// A C++ header: both functions have C++ linkage and take or give std::string
// of the C++11 library ABI. A C++ host includes this header and links the
// plugin to call them; base64_chars is not exported.

#define BASE64_API __attribute__((visibility("default")))

// "A..Za..z0..9+/", built when the library is loaded; a character's value is
// its position.
extern const std::string base64_chars;

// The Base64 form of bytes_to_encode[0, in_len); an empty input gives "".
BASE64_API std::string base64_encode(const unsigned char* bytes_to_encode, unsigned int in_len);

// The bytes of encoded_string, read up to its end, its first "=" or its first
// character outside the alphabet (whitespace included), whichever comes
// first; the rest is ignored. A last group of two or three characters gives
// one or two bytes, a last group of one character gives none; leftover bits
// are dropped unchecked.
BASE64_API std::string base64_decode(const std::string& encoded_string);

#endif
