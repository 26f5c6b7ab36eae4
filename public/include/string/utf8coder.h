#ifndef STRING_UTF8CODER_H
#define STRING_UTF8CODER_H

// Conversions between UTF-8, UCS-2 (one code point in two bytes, high byte
// first) and GB2312, all built on the table gb2uTable. The functions keep no
// state and may be called from any thread. All buffers are unsigned bytes.
//
// A C++ header: the functions have C++ linkage, exported by the plugin under
// their C++ names. A C++ host includes this header and links the plugin; a C
// host calls them through C entry points of its own in a C++ file.

#define UTF8CODER_API __attribute__((visibility("default")))

// One GB2312 pair (pintput[0] first byte, pintput[1] second byte) to UCS-2.
// A pair outside the table gives 00 00; an empty cell gives FF FD.
UTF8CODER_API void GBcode_Unicode(unsigned char* pout, unsigned char* pintput);

// One UCS-2 code point to its GB2312 pair: the first table entry holding it,
// or 00 00 when no entry does.
UTF8CODER_API void Unicode_GBcode(unsigned char* pout, unsigned char* pintput);

// One UCS-2 code point to exactly three bytes of the UTF-8 three-byte form,
// also for code points below U+0800 (U+00B7 gives E0 82 B7).
UTF8CODER_API void UnicodeToUTF_8(unsigned char* pOut, unsigned char* pchar);

// UTF-8 text pText[0, pLen) to GB2312 text in pOut[0, pOutLen), terminated by
// 00. A character without a GB2312 code, and any ill-formed sequence (a lone
// byte 0x80..0xBF among them), gives 00 00.
// Conversion stops when the next character and the terminator would not fit.
// pOutLen <= 0 writes nothing.
UTF8CODER_API void UTF_8ToGB2312(unsigned char* pOut, int pOutLen, unsigned char* pText, int pLen);

// GB2312 text pText[0, pLen) to shortest-form UTF-8 in pOut[0, pOutLen),
// terminated by 00. ASCII is copied; a pair that does not convert, an empty
// cell, a lone first byte at the end and a byte 0x80..0xA0 give U+FFFD.
// Conversion stops when the next character and the terminator would not fit.
// pOutLen <= 0 writes nothing.
UTF8CODER_API void GB2312ToUTF_8(unsigned char* pOut, int pOutLen, unsigned char* pText, int pLen);

// True when str[0, length) is well built in the old one-to-six-byte UTF-8
// scheme and holds at least one byte of 0x80 or above.
UTF8CODER_API bool is_str_utf8(const char* str, int length);

#endif
