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

// The outcome's log lines that contain the fragment, and the rest.
std::vector<std::string> LinesWith(const Outcome& o, const std::string& fragment, bool with) {
    std::vector<std::string> out;
    for (const std::string& l : o.log) {
        if ((l.find(fragment) != std::string::npos) == with) out.push_back(l);
    }
    return out;
}

// The text after the logging prefix "[function:line] - ".
std::string Body(const std::string& line) { return line.substr(line.find("] - ") + 4); }

TEST(BrokenEscapes, ALoneSurrogateIsRefusedLikeAByteThatIsNotUtf8) {
    const std::string loneDoc = WithText("A\\ud83dB");
    const std::string byteDoc = WithText(
        "A\xFF"
        "B");
    const Outcome lone = Take(loneDoc);
    const Outcome byte = Take(byteDoc);
    EXPECT_EQ(lone.answer, byte.answer);
    // The same lines, but for the one that tells what stands where the text is cut.
    EXPECT_EQ(LinesWith(lone, "document text cut at", false), LinesWith(byte, "document text cut at", false));
    const std::vector<std::string> loneCut = LinesWith(lone, "document text cut at", true);
    const std::vector<std::string> byteCut = LinesWith(byte, "document text cut at", true);
    ASSERT_EQ(loneCut.size(), 1u);
    ASSERT_EQ(byteCut.size(), 1u);
    ASSERT_EQ(loneDoc.find("\\u"), byteDoc.find('\xFF'));
    const std::string at = std::to_string(loneDoc.find("\\u"));
    EXPECT_EQ(Body(loneCut[0]),
              "Device[127.0.50.2] document text cut at byte " + at + ": escape of U+D83D, which is no character");
    EXPECT_EQ(Body(byteCut[0]), "Device[127.0.50.2] document text cut at byte " + at + ": byte FF is not UTF-8");
}

// Where the conversion to GB2312 cuts the document, the parser's line says
// where and at what; the other lines stay as they are.
TEST(TextCutLine, NamesTheOffsetAndTheCharacterWithoutACode) {
    const std::string doc = WithText(
        "AB\xE2\x82\xAC"
        "CD");
    const Outcome o = Take(doc);
    const std::vector<std::string> cut = LinesWith(o, "document text cut at", true);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].substr(0, std::string("driver [ParseConfig:").size()), "driver [ParseConfig:");
    EXPECT_EQ(Body(cut[0]), "Device[127.0.50.2] document text cut at byte " + std::to_string(doc.find("\xE2")) +
                                ": U+20AC has no GB2312 code");
    // The cut document is no JSON: refused, with the parser's code after the cut line.
    EXPECT_EQ(o.answer, -1);
    const auto at = [&o](const std::string& fragment) {
        return std::find_if(o.log.begin(), o.log.end(),
                            [&](const std::string& l) { return l.find(fragment) != std::string::npos; }) -
               o.log.begin();
    };
    ASSERT_LT(at("[errorcode=0x04335385]"), static_cast<long>(o.log.size()));
    EXPECT_LT(at("document text cut at"), at("[errorcode=0x04335385]"));
}

TEST(TextCutLine, TheEscapeOfACharacterIsToldAsTheCharacter) {
    const std::string doc = WithText("A\\ud83d\\ude00B");
    const std::vector<std::string> cut = LinesWith(Take(doc), "document text cut at", true);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(Body(cut[0]), "Device[127.0.50.2] document text cut at byte " + std::to_string(doc.find("\\u")) +
                                ": U+1F600 has no GB2312 code");
}

TEST(TextCutLine, BytesThatAreNotUtf8AreToldAsBytes) {
    const std::string doc = WithText("A\xC3(B");
    const std::vector<std::string> cut = LinesWith(Take(doc), "document text cut at", true);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(Body(cut[0]), "Device[127.0.50.2] document text cut at byte " + std::to_string(doc.find('\xC3')) +
                                ": byte C3 is not UTF-8");
}

TEST(TextCutLine, IsNotWrittenOfATextThatConvertsWhole) {
    const Outcome o = Take(WithText("\\u6b22\\u8fce"));
    EXPECT_EQ(o.answer, 0);
    EXPECT_TRUE(LinesWith(o, "document text cut at", true).empty());
    EXPECT_FALSE(LinesWith(o, "current show text is", true).empty()) << "the parser's lines are there";
}

TEST(TextCutLine, IsNotWrittenOfAZeroByte) {
    // A zero byte ends the text; it is no character without a code.
    std::string doc = WithText("AB") + std::string(1, '\0') + "\xE2\x82\xAC";
    CTarvelDevice dev;
    GiveAddress(dev, "127.0.50.2");
    host::LogCapture log;
    EXPECT_EQ(dev.SetRemoteConfig(nullptr, &doc[0], static_cast<DEV_UINT>(doc.size())), 0);
    EXPECT_EQ(log.Count("document text cut at"), 0u);
}

}  // namespace
