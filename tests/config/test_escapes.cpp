// Text written as \u escapes means the characters the escapes name: a
// document gives the same answer, the same frame and the same log lines
// (those that echo the document aside) whether its texts are written as
// themselves or escaped, as many JSON writers escape them. Lone and broken
// escapes get an answer of their own and never a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "Tarvel/DocumentText.h"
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
    long cutAt = 0;       // the code point the conversion cuts the text at; 0: not cut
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

// Where the conversion cuts a text, as the document's reader is told.
struct CutSeen : DocumentReport::Observer {
    std::vector<DocumentReport::TextCut> cuts;
    void Cut(const DocumentReport::TextCut& cut) override { cuts.push_back(cut); }
};

std::vector<DocumentReport::TextCut> CutsOf(const std::string& doc) {
    CutSeen seen;
    const DocumentText text(doc.data(), doc.size(), &seen);
    return seen.cuts;
}

TEST_P(Escapes, CutTheTextWhereTheCharacterWouldCutIt) {
    const std::string rawDoc = WithText(GetParam().raw);
    const std::vector<DocumentReport::TextCut> raw = CutsOf(rawDoc);
    const std::vector<DocumentReport::TextCut> escaped = CutsOf(WithText(GetParam().escaped));
    ASSERT_EQ(raw.size(), GetParam().cutAt != 0 ? 1u : 0u);
    ASSERT_EQ(escaped.size(), raw.size());
    if (raw.empty()) return;
    EXPECT_EQ(raw[0].lCodePoint, GetParam().cutAt);
    EXPECT_EQ(escaped[0].lCodePoint, GetParam().cutAt);
    // The same prefix: the character and its escape start at the same place,
    // the first byte beyond ASCII.
    const std::string& text = GetParam().raw;
    const size_t beyond = static_cast<size_t>(
        std::find_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) -
        text.begin());
    EXPECT_EQ(raw[0].uiOffset, rawDoc.find(text) + beyond);
    EXPECT_EQ(escaped[0].uiOffset, raw[0].uiOffset);
    EXPECT_FALSE(raw[0].bEscape);
    EXPECT_TRUE(escaped[0].bEscape);
    EXPECT_EQ(escaped[0].uiLength, GetParam().cutAt > 0xFFFF ? 12u : 6u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, Escapes, ::testing::Values(
    EscapeCase{"Hanzi", "\xE6\xAC\xA2\xE8\xBF\x8E", "\\u6b22\\u8fce"},
    EscapeCase{"HanziUpperCaseHex", "\xE6\xAC\xA2\xE8\xBF\x8E", "\\u6B22\\u8FCE"},
    EscapeCase{"FullWidthPunctuation", "\xEF\xBC\x81\xE3\x80\x82", "\\uff01\\u3002"},
    EscapeCase{"LatinLettersWithGb2312Forms", "Caf\xC3\xA9 \xC3\xBC", "Caf\\u00e9 \\u00fc"},
    EscapeCase{"GreekLetter", "\xCE\xB1", "\\u03b1"},
    EscapeCase{"SupplementaryCharacter", "A\xF0\x9F\x98\x80" "B", "A\\ud83d\\ude00B", 0x1F600},
    EscapeCase{"ReplacementCharacter", "\xEF\xBF\xBD", "\\ufffd"},
    EscapeCase{"MixedWithRaw", "\xE6\xAC\xA2\xE8\xBF\x8E", "\xE6\xAC\xA2\\u8fce"},
    EscapeCase{"Quote", "a\\\"b", "a\\u0022b"},
    EscapeCase{"Backslash", "a\\\\b", "a\\u005cb"},
    EscapeCase{"Solidus", "a/b", "a\\u002fb"},
    EscapeCase{"Tab", "a\\tb", "a\\u0009b"},
    EscapeCase{"LineBreak", "a\\nb", "a\\u000ab"},
    EscapeCase{"NoGb2312Code", "A\xE2\x82\xAC", "A\\u20ac", 0x20AC},
    // The edges: of the escapes left to the JSON reader, of each length of
    // UTF-8, of the surrogates, and the lowest and highest surrogate pairs.
    EscapeCase{"LastAsciiEscape", "a\x7F" "b", "a\\u007fb"},
    EscapeCase{"FirstEscapeBeyondAscii", "A\xC2\x80" "B", "A\\u0080B", 0x80},
    EscapeCase{"LastTwoByteCharacter", "A\xDF\xBF" "B", "A\\u07ffB", 0x7FF},
    EscapeCase{"FirstThreeByteCharacter", "A\xE0\xA0\x80" "B", "A\\u0800B", 0x800},
    EscapeCase{"LastBeforeTheSurrogates", "A\xED\x9F\xBF" "B", "A\\ud7ffB", 0xD7FF},
    EscapeCase{"FirstAfterTheSurrogates", "A\xEE\x80\x80" "B", "A\\ue000B", 0xE000},
    EscapeCase{"LastThreeByteCharacter", "A\xEF\xBF\xBF" "B", "A\\uffffB", 0xFFFF},
    EscapeCase{"LowestSurrogatePair", "A\xF0\x90\x80\x80" "B", "A\\ud800\\udc00B", 0x10000},
    EscapeCase{"HighestSurrogatePair", "A\xF4\x8F\xBF\xBF" "B", "A\\udbff\\udfffB", 0x10FFFF}),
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
    std::string text;   // the line's text when accepted
    bool lone = false;  // the first escape is a lone surrogate: the text is cut there, at no character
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

TEST_P(BrokenEscapes, CutTheTextAtALoneSurrogate) {
    const std::string doc = WithText(GetParam().written);
    const std::vector<DocumentReport::TextCut> cuts = CutsOf(doc);
    if (!GetParam().lone) {
        EXPECT_TRUE(cuts.empty());
        return;
    }
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0].uiOffset, doc.find("\\u"));
    EXPECT_EQ(cuts[0].uiLength, 6u);
    EXPECT_EQ(cuts[0].lCodePoint, -1);
    EXPECT_TRUE(cuts[0].bEscape);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, BrokenEscapes, ::testing::Values(
    // A lone surrogate is no text: like a byte that is not UTF-8, it cuts the
    // document short, and the cut document is no JSON.
    BrokenCase{"LoneHighSurrogate", "A\\ud83dB", -1, "", true},
    BrokenCase{"LoneLowSurrogate", "A\\ude00B", -1, "", true},
    BrokenCase{"HighSurrogateBeforeAnAsciiEscape", "A\\ud83d\\u0041", -1, "", true},
    BrokenCase{"HighSurrogateAtTheEnd", "A\\ud83d", -1, "", true},
    BrokenCase{"TwoHighSurrogates", "\\ud83d\\ud83d", -1, "", true},
    BrokenCase{"LoneLowestHighSurrogate", "A\\ud800B", -1, "", true},
    BrokenCase{"LoneHighestHighSurrogate", "A\\udbffB", -1, "", true},
    BrokenCase{"LoneLowestLowSurrogate", "A\\udc00B", -1, "", true},
    BrokenCase{"LoneHighestLowSurrogate", "A\\udfffB", -1, "", true},
    BrokenCase{"HighSurrogateBeforeTheFirstAfterTheSurrogates", "A\\udbff\\ue000B", -1, "", true},
    BrokenCase{"HighSurrogateBeforeTheLastBeforeTheSurrogates", "A\\ud800\\ud7ffB", -1, "", true},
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
