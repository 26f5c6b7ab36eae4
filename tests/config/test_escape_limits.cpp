// Escapes at the very end of a document's text: the last six bytes are an
// escape like any other, decoded as they would be anywhere before the end.
#include <gtest/gtest.h>

#include <string>

#include "Tarvel/DocumentText.h"

namespace {

std::string Converted(const std::string& text) {
    DocumentText converted(text.data(), text.size(), nullptr);
    return std::string(converted.Data(), converted.Size());
}

struct EndCase {
    const char* name;
    const char* escape;  // ends the text
};

std::ostream& operator<<(std::ostream& os, const EndCase& c) { return os << c.name; }

const EndCase kEndCases[] = {
    {"Latin", "\\u00e9"},
    {"Han", "\\u4e2d"},
    {"Times", "\\u00d7"},
};

class EscapeAtEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(EscapeAtEndTest, DecodedAsBeforeTheEnd) {
    const std::string escape = GetParam().escape;
    const std::string inside = Converted("\"" + escape + "\"");
    ASSERT_GE(inside.size(), 2u);
    const std::string atEnd = Converted("\"" + escape);
    EXPECT_EQ(atEnd, inside.substr(0, inside.size() - 1));
    EXPECT_EQ(atEnd.find("\\u"), std::string::npos) << "the escape was left in the text";
}

INSTANTIATE_TEST_SUITE_P(Escapes, EscapeAtEndTest, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

}  // namespace
