// The plugin's exported text functions called from C++. They have C++
// linkage, so a C++ file includes their headers and links the plugin.
//
//   text_helpers TEXT     prints TEXT (UTF-8) converted to GB2312, in hex and in Base64
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "string/GlobalBase64Fun.h"
#include "string/utf8coder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: text_helpers TEXT\n");
        return 2;
    }
    std::vector<unsigned char> utf8(argv[1], argv[1] + strlen(argv[1]) + 1);
    // GB2312 is never longer than the UTF-8 it comes from; one more byte for the terminator.
    std::vector<unsigned char> gb2312(utf8.size());
    UTF_8ToGB2312(gb2312.data(), static_cast<int>(gb2312.size()), utf8.data(), static_cast<int>(utf8.size() - 1));
    // A character without a GB2312 code gives 00 00, which ends the text here.
    const size_t length = strlen(reinterpret_cast<const char*>(gb2312.data()));

    printf("GB2312:");
    for (size_t i = 0; i < length; ++i) printf(" %02X", gb2312[i]);
    printf("\nBase64: %s\n", base64_encode(gb2312.data(), static_cast<unsigned int>(length)).c_str());
    return 0;
}
