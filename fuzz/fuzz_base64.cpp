// Base64 both ways: decoding an encoding gives the input back, and decoding
// any text reads exactly its leading run of alphabet characters.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_fail.h"
#include "string/GlobalBase64Fun.h"

namespace {

bool InAlphabet(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    const std::string encoded = base64_encode(data, static_cast<unsigned int>(size));
    if (encoded.size() != (size + 2) / 3 * 4)
        fuzz::Fail("encoding of " + std::to_string(size) + " bytes has " + std::to_string(encoded.size()) +
                   " characters");
    const size_t pad = size % 3 == 0 ? 0 : 3 - size % 3;
    for (size_t i = 0; i < encoded.size(); ++i) {
        const bool padding = i + pad >= encoded.size();
        if (padding ? encoded[i] != '=' : !InAlphabet(static_cast<unsigned char>(encoded[i]))) {
            fuzz::Fail("encoding [" + encoded + "] has a wrong character at " + std::to_string(i), data, size);
        }
    }
    if (base64_decode(encoded) != input) fuzz::Fail("decoding the encoding does not give the input", data, size);

    // The input as text: only its leading run of alphabet characters counts,
    // four characters give three bytes, a last two or three give one or two.
    size_t run = 0;
    while (run < size && InAlphabet(data[run])) ++run;
    const std::string decoded = base64_decode(input);
    const size_t rest = run % 4;
    const size_t want = run / 4 * 3 + (rest > 1 ? rest - 1 : 0);
    if (decoded.size() != want) {
        fuzz::Fail("decoding gave " + std::to_string(decoded.size()) + " bytes, expected " + std::to_string(want), data,
                   size);
    }
    if (base64_decode(input.substr(0, run)) != decoded) fuzz::Fail("text after the run changed the result", data, size);
    // Whole groups carry no spare bits, so they encode back to themselves.
    const std::string groups = input.substr(0, run - rest);
    const std::string regrouped = base64_decode(groups);
    if (base64_encode(reinterpret_cast<const unsigned char*>(regrouped.data()),
                      static_cast<unsigned int>(regrouped.size())) != groups) {
        fuzz::Fail("whole groups do not encode back to themselves", data, size);
    }
    return 0;
}
