// Base64 encoding and decoding.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "string/GlobalBase64Fun.h"

namespace {

// Checks the base64 encoder and decoder against fixed vectors, a binary round trip and a table of
// malformed inputs. Encode adapts a std::string to the pointer-and-length call, so zero bytes
// inside the text count as data. The decoder is called directly, and the parameterised cases pin
// its rule: decoding ends at the first byte outside the alphabet and keeps what came before.
std::string Encode(const std::string& s) {
    return base64_encode(reinterpret_cast<const unsigned char*>(s.data()), static_cast<unsigned int>(s.size()));
}

struct Vector {
    std::string plain;
    std::string encoded;
};

// RFC 4648, section 10.
const Vector kRfcVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

TEST(Base64, AlphabetIsTheStandardOne) {
    EXPECT_EQ(base64_chars, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
}

TEST(Base64, RfcVectorsBothWays) {
    for (const Vector& v : kRfcVectors) {
        EXPECT_EQ(Encode(v.plain), v.encoded) << v.plain;
        EXPECT_EQ(base64_decode(v.encoded), v.plain) << v.encoded;
    }
}

TEST(Base64, PaddingIsOptionalWhenDecoding) {
    for (const Vector& v : kRfcVectors) {
        // Without a '=' find returns npos, and substr then keeps the whole text; "Zg==" becomes
        // "Zg".
        std::string bare = v.encoded.substr(0, v.encoded.find('='));
        EXPECT_EQ(base64_decode(bare), v.plain) << bare;
    }
}

TEST(Base64, AllByteValuesRoundTrip) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    // The step leaves remainders 1, 2 and 0 modulo 3 (37, 74, 111), so both padding forms and the
    // unpadded one occur.
    for (size_t len = 0; len <= bytes.size(); len += 37) {
        const std::string part = bytes.substr(bytes.size() - len);
        const std::string encoded = Encode(part);
        // Each started group of three bytes gives four characters: 37 bytes give 39 / 3 * 4 = 52.
        EXPECT_EQ(encoded.size(), (len + 2) / 3 * 4);
        EXPECT_EQ(base64_decode(encoded), part) << "length " << len;
    }
    // The six bytes F8 to FD encode to a text that uses both '+' and '/', the last two characters
    // of the alphabet.
    EXPECT_EQ(Encode(bytes.substr(0xF8, 6)), "+Pn6+/z9");
}

struct StopCase {
    const char* name;
    std::string encoded;
    std::string expected;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class Base64Stop : public ::testing::TestWithParam<StopCase> {};

TEST_P(Base64Stop, Decodes) { EXPECT_EQ(base64_decode(GetParam().encoded), GetParam().expected); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rules, Base64Stop,
    ::testing::Values(
        StopCase{"InvalidCharacterEndsInput", "Zm9v!Zm9v", "foo"},
        StopCase{"FirstPadEndsInput", "Zg==Zm9v", "f"},
        StopCase{"SpaceEndsInput", "Zm9v Zm9v", "foo"},
        StopCase{"LineBreakEndsInput", "Zm9v\nYmFy", "foo"},
        StopCase{"UrlSafeCharacterEndsInput", "Zm9v-_8", "foo"},
        StopCase{"NulEndsInput", std::string("Zm9v\0Zm9v", 9), "foo"},
        StopCase{"HighByteEndsInput", "Zm9v\xC3\xA9", "foo"},
        StopCase{"SingleLastCharacterAddsNothing", "Zm9vY", "foo"},
        StopCase{"SingleCharacterAlone", "Z", ""},
        StopCase{"LeftoverBitsDropped", "Zh", "f"},
        StopCase{"LeftoverBitsDroppedOfThree", "Zm9", "fo"},
        StopCase{"StartsInvalid", "!Zm9v", ""},
        StopCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
