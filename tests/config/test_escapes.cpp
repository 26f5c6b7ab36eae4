// Text written as \u escapes means the characters the escapes name: a
// document gives the same answer, the same frame and the same log lines
// (those that echo the document aside) whether its texts are written as
// themselves or escaped, as many JSON writers escape them. Lone and broken
// escapes get an answer of their own and never a crash.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Tarvel/TarvelDevice.h"
#include "capture_link.h"
#include "config_fixtures.h"
#include "log_capture.h"

using namespace cfgdoc;

namespace {

// What a device makes of a document: its answer, the frame it sends (empty
// when it queues nothing) and its log lines, without those that echo the
// document's own text.
struct Outcome {
    DEV_INT answer = 0;
    std::vector<uint8_t> frame;
    std::vector<std::string> log;
    std::string firstText;  // the first line's text as queued, GB2312
};

Outcome Take(const std::string& doc) {
    Outcome out;
    CTarvelDevice dev;
    CaptureLink link;
    dev.SetScreenLink(&link);
    GiveAddress(dev, "127.0.50.2");  // the link sends nothing
    host::LogCapture log;
    std::string text = doc;
    out.answer = dev.SetRemoteConfig(nullptr, &text[0], static_cast<DEV_UINT>(text.size()));
    QueuedDocument queued;
    if (dev.PopVector(queued)) {
        out.firstText = queued.lines.at(0).m_strDisContent;
        char ip[] = "127.0.50.2";
        const Layout::ScreenSize& screen = queued.plan.stScreen;
        if (queued.plan.pGeneration == &kGenerationV6) {
            dev.SendTextToLedByNetV6(ip, queued.lines, screen);
        } else {
            dev.SendTextToLedByNetV5(ip, queued.lines, screen);
        }
        if (link.Count() == 1) out.frame = link.Sent()[0].bytes;
    }
    for (const host::LogLine& line : log.Lines()) {
        if (line.text.find("SetRemoteConfig data is[") != std::string::npos) continue;
        if (line.text.find("ConfigXml = [") != std::string::npos) continue;
        out.log.push_back(line.module + " " + line.text);
    }
    return out;
}

// A V6 document of one line with that text, as written in the JSON.
std::string WithText(const std::string& written) {
    return OneLine("trt8", "\"tagTexts\":[" + Tag(1, written) + "]," + Placed());
}

struct EscapeCase {
    const char* name;
    std::string raw;      // the text as the characters themselves, as JSON writes them unescaped
    std::string escaped;  // the same text with \u escapes
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class Escapes : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escapes, MeanTheCharactersTheyName) {
    const Outcome raw = Take(WithText(GetParam().raw));
    const Outcome escaped = Take(WithText(GetParam().escaped));
    EXPECT_EQ(escaped.answer, raw.answer);
    EXPECT_EQ(escaped.frame, raw.frame);
    EXPECT_EQ(escaped.log, raw.log);
    EXPECT_EQ(escaped.firstText, raw.firstText);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, Escapes, ::testing::Values(
    EscapeCase{"Hanzi", "\xE6\xAC\xA2\xE8\xBF\x8E", "\\u6b22\\u8fce"},
    EscapeCase{"HanziUpperCaseHex", "\xE6\xAC\xA2\xE8\xBF\x8E", "\\u6B22\\u8FCE"},
    EscapeCase{"FullWidthPunctuation", "\xEF\xBC\x81\xE3\x80\x82", "\\uff01\\u3002"},
    EscapeCase{"LatinLettersWithGb2312Forms", "Caf\xC3\xA9 \xC3\xBC", "Caf\\u00e9 \\u00fc"},
    EscapeCase{"GreekLetter", "\xCE\xB1", "\\u03b1"},
    EscapeCase{"SupplementaryCharacter", "A\xF0\x9F\x98\x80" "B", "A\\ud83d\\ude00B"},
    EscapeCase{"ReplacementCharacter", "\xEF\xBF\xBD", "\\ufffd"},
    EscapeCase{"MixedWithRaw", "\xE6\xAC\xA2\xE8\xBF\x8E", "\xE6\xAC\xA2\\u8fce"},
    EscapeCase{"Quote", "a\\\"b", "a\\u0022b"},
    EscapeCase{"Backslash", "a\\\\b", "a\\u005cb"},
    EscapeCase{"Solidus", "a/b", "a\\u002fb"},
    EscapeCase{"Tab", "a\\tb", "a\\u0009b"},
    EscapeCase{"LineBreak", "a\\nb", "a\\u000ab"},
    EscapeCase{"NoGb2312Code", "A\xE2\x82\xAC", "A\\u20ac"}),
    [](const ::testing::TestParamInfo<EscapeCase>& i) { return std::string(i.param.name); });
// clang-format on

TEST(EscapesInTheScreensEncoding, HanziReachTheLineAsGb2312) {
    const Outcome o = Take(WithText("\\u6b22\\u8fce"));
    EXPECT_EQ(o.answer, 0);
    EXPECT_EQ(o.firstText, "\xBB\xB6\xD3\xAD");
}

TEST(EscapesInTheScreensEncoding, AnEscapedBackslashBeforeAUIsTextItself) {
    const Outcome o = Take(WithText("\\\\u6b22"));
    EXPECT_EQ(o.answer, 0);
    EXPECT_EQ(o.firstText, "\\u6b22");
}

TEST(EscapesInTheScreensEncoding, EscapesInAKeyMeanTheirCharactersToo) {
    // "\u0070arams" is "params"; an escaped key beyond ASCII is no key the parser knows.
    EXPECT_EQ(Take("{\"\\u0070arams\":" + WithText("AB").substr(10)).answer, 0);
    EXPECT_EQ(Take(WithText("AB").insert(1, "\"\\u6b22\":1,")).answer, 0);
}

struct BrokenCase {
    const char* name;
    std::string written;
    DEV_INT answer;
    std::string text;  // the line's text when accepted
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenEscapes : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenEscapes, GetAnAnswer) {
    const Outcome o = Take(WithText(GetParam().written));
    EXPECT_EQ(o.answer, GetParam().answer);
    if (GetParam().answer == 0) {
        EXPECT_EQ(o.firstText, GetParam().text);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, BrokenEscapes, ::testing::Values(
    // A lone surrogate is no text: like a byte that is not UTF-8, it cuts the
    // document short, and the cut document is no JSON.
    BrokenCase{"LoneHighSurrogate", "A\\ud83dB", -1, ""},
    BrokenCase{"LoneLowSurrogate", "A\\ude00B", -1, ""},
    BrokenCase{"HighSurrogateBeforeAnAsciiEscape", "A\\ud83d\\u0041", -1, ""},
    BrokenCase{"HighSurrogateAtTheEnd", "A\\ud83d", -1, ""},
    BrokenCase{"TwoHighSurrogates", "\\ud83d\\ud83d", -1, ""},
    BrokenCase{"TooFewDigits", "A\\u6b2", -1, ""},
    BrokenCase{"NotHexadecimal", "A\\u6bzz", -1, ""},
    BrokenCase{"UAtTheEnd", "A\\u", -1, ""},
    BrokenCase{"EscapedZero", "A\\u0000B", 0, std::string("A\0B", 3)}),
    [](const ::testing::TestParamInfo<BrokenCase>& i) { return std::string(i.param.name); });
// clang-format on

TEST(BrokenEscapes, ALoneSurrogateIsRefusedLikeAByteThatIsNotUtf8) {
    const Outcome lone = Take(WithText("A\\ud83dB"));
    const Outcome byte =
        Take(WithText("A\xFF"
                      "B"));
    EXPECT_EQ(lone.answer, byte.answer);
    EXPECT_EQ(lone.log, byte.log);
}

}  // namespace
