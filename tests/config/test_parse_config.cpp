// The configuration document parser: rejections with their codes and the
// device fields they leave written, the column join, the per-line settings and
// their document defaults.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "config_fixtures.h"
#include "log_capture.h"

using namespace cfgdoc;

namespace {

// A list the parser must leave alone when it rejects a document.
std::vector<CLineParam> SentinelList() {
    CLineParam keep;
    keep.m_strSec = "keep";
    return std::vector<CLineParam>(1, keep);
}

VXPR_INT32 Parse(TestDevice& dev, const std::string& doc, std::vector<CLineParam>& vlp) {
    std::string text = doc;
    return dev.ParseConfig(&text[0], vlp);
}

const std::string kGoodLine = Line("\"tagTexts\":[" + Tag(1, "ok") + "]");

// A valid "trt8" document whose second line is the one given.
std::string SecondLine(const std::string& line) { return Params(Head("trt8") + Contents({kGoodLine, line})); }

// A valid "trt8" document whose second line has the given "triggerShow" body.
std::string SecondTrigger(const std::string& body) { return SecondLine(Line(body)); }

struct RejectCase {
    const char* name;
    std::string doc;
    VXPR_INT32 code;
    // Device fields afterwards; the device starts at 7 x 9, protocol "T0".
    int width;
    int height;
    const char* proto;
};

std::string DeepArrays(int depth) {
    return "{\"params\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

std::vector<RejectCase> RejectCases() {
    const std::string sz = "\"width\":64,\"height\":32,";
    return {
        // The document itself.
        {"EmptyText", "", kCodeA, 7, 9, "T0"},
        {"NotJson", "{\"params\":", kCodeA, 7, 9, "T0"},
        {"BlanksOnly", "   ", kCodeA, 7, 9, "T0"},
        {"EuroSignCutsText", OneLine("trt8", "\"tagTexts\":[" + Tag(1, "a\xE2\x82\xAC" "b") + "]"), kCodeA, 7, 9,
         "T0"},
        {"DeepNesting", DeepArrays(10000), kCodeA, 7, 9, "T0"},
        {"RootArray", "[" + Params(Head("trt8") + Contents({})) + "]", kCodeB, 7, 9, "T0"},
        {"RootNumber", "5", kCodeB, 7, 9, "T0"},
        {"ParamsMissing", "{\"other\":{}}", kCodeB, 7, 9, "T0"},
        {"ParamsNull", "{\"params\":null}", kCodeB, 7, 9, "T0"},
        {"ParamsString", "{\"params\":\"x\"}", kCodeB, 7, 9, "T0"},
        // Screen size and protocol type, each stored as soon as it is read.
        {"WidthMissing", Params("\"height\":32,\"treatyTypeId\":\"trt8\"," + Contents({})), kCodeA, 7, 9, "T0"},
        {"WidthFraction", Params("\"width\":128.5,\"height\":32,\"treatyTypeId\":\"trt8\"," + Contents({})),
         kCodeA, 7, 9, "T0"},
        {"WidthString", Params("\"width\":\"128\",\"height\":32,\"treatyTypeId\":\"trt8\"," + Contents({})),
         kCodeA, 7, 9, "T0"},
        {"WidthBeyondInt", Params("\"width\":2147483648,\"height\":32,\"treatyTypeId\":\"trt8\"," + Contents({})),
         kCodeA, 7, 9, "T0"},
        {"HeightMissing", Params("\"width\":64,\"treatyTypeId\":\"trt8\"," + Contents({})), kCodeA, 64, 9, "T0"},
        {"HeightNull", Params("\"width\":64,\"height\":null,\"treatyTypeId\":\"trt8\"," + Contents({})), kCodeA,
         64, 9, "T0"},
        {"TreatyNumber", Params(sz + "\"treatyTypeId\":8," + Contents({})), kCodeB, 64, 32, "T0"},
        {"TreatyMissing", Params(sz + Contents({})), kCodeB, 64, 32, "T0"},
        {"ContentsMissing", Params(Head("trt8") + "\"x\":1"), kCodeB, 64, 32, "trt8"},
        {"ContentsNull", Params(Head("trt8") + "\"contents\":null"), kCodeB, 64, 32, "trt8"},
        {"ContentsObject", Params(Head("trt8") + "\"contents\":{}"), kCodeB, 64, 32, "trt8"},
        // Document defaults of the wrong kind.
        {"DefaultFontConfigString", Params(Head("trt8") + "\"fontConfig\":\"big\"," + Contents({})), kCodeB, 64,
         32, "trt8"},
        {"DefaultColorArray", Params(Head("trt8") + "\"fontConfig\":{\"color\":[255,0,0]}," + Contents({})),
         kCodeB, 64, 32, "trt8"},
        {"DefaultRedString",
         Params(Head("trt8") + "\"fontConfig\":{\"color\":{\"red\":\"255\"}}," + Contents({})), kCodeA, 64, 32,
         "trt8"},
        {"DefaultShowConfigNumber", Params(Head("trt8") + "\"showConfig\":3," + Contents({})), kCodeB, 64, 32,
         "trt8"},
        {"DefaultShowModeObject", Params(Head("trt8") + "\"showConfig\":{\"showMode\":{}}," + Contents({})),
         kCodeA, 64, 32, "trt8"},
        {"DefaultHorAlignString", Params(Head("trt8") + "\"showConfig\":{\"horAlign\":\"1\"}," + Contents({})),
         kCodeA, 64, 32, "trt8"},
        // Text fields; the first line is valid, so a partly built list is at stake.
        {"TagNotObject", SecondTrigger("\"tagTexts\":[5]"), kCodeA, 64, 32, "trt8"},
        {"TagNull", SecondTrigger("\"tagTexts\":[null]"), kCodeA, 64, 32, "trt8"},
        {"TagColumnMissing", SecondTrigger("\"tagTexts\":[{\"tagText\":\"a\"}]"), kCodeA, 64, 32, "trt8"},
        {"TagColumnNull", SecondTrigger("\"tagTexts\":[{\"column\":null,\"tagText\":\"a\"}]"), kCodeA, 64, 32,
         "trt8"},
        {"TagColumnString", SecondTrigger("\"tagTexts\":[{\"column\":\"1\",\"tagText\":\"a\"}]"), kCodeA, 64, 32,
         "trt8"},
        {"TagTextMissing", SecondTrigger("\"tagTexts\":[{\"column\":1}]"), kCodeB, 64, 32, "trt8"},
        {"TagTextNumber", SecondTrigger("\"tagTexts\":[{\"column\":1,\"tagText\":1}]"), kCodeB, 64, 32, "trt8"},
        {"CustomNotObject", SecondTrigger("\"customTexts\":[\"a\"]"), kCodeA, 64, 32, "trt8"},
        {"CustomColumnFraction", SecondTrigger("\"customTexts\":[{\"column\":1.5,\"customText\":\"a\"}]"), kCodeA,
         64, 32, "trt8"},
        {"CustomTextMissing", SecondTrigger("\"customTexts\":[{\"column\":1}]"), kCodeB, 64, 32, "trt8"},
        {"CustomTextNull", SecondTrigger("\"customTexts\":[{\"column\":1,\"customText\":null}]"), kCodeB, 64, 32,
         "trt8"},
        // Column limits.
        {"ColumnZero", SecondTrigger("\"tagTexts\":[" + Tag(0, "a") + "]"), kCodeA, 64, 32, "trt8"},
        {"ColumnNegative", SecondTrigger("\"customTexts\":[" + Custom(-3, "a") + "]"), kCodeA, 64, 32, "trt8"},
        {"ColumnAboveMaximum", SecondTrigger("\"tagTexts\":[" + Tag(462, "a") + "]"), kCodeA, 64, 32, "trt8"},
        {"ColumnIntMax", SecondTrigger("\"customTexts\":[" + Custom(2147483647, "a") + "]"), kCodeA, 64, 32,
         "trt8"},
        // Line holders and values of the wrong kind.
        {"ContentsElementString", SecondLine("\"x\""), kCodeB, 64, 32, "trt8"},
        {"ContentsElementNull", SecondLine("null"), kCodeB, 64, 32, "trt8"},
        {"TriggerShowNumber", SecondLine("{\"triggerShow\":5}"), kCodeB, 64, 32, "trt8"},
        {"TagTextsObject", SecondTrigger("\"tagTexts\":{\"column\":1}"), kCodeB, 64, 32, "trt8"},
        {"CustomTextsString", SecondTrigger("\"customTexts\":\"a\""), kCodeB, 64, 32, "trt8"},
        {"FontConfigArray", SecondTrigger("\"fontConfig\":[]"), kCodeB, 64, 32, "trt8"},
        {"ColorString", SecondTrigger("\"fontConfig\":{\"color\":\"red\"}"), kCodeB, 64, 32, "trt8"},
        {"BlueObject", SecondTrigger("\"fontConfig\":{\"color\":{\"blue\":{}}}"), kCodeA, 64, 32, "trt8"},
        {"SizeString", SecondTrigger("\"fontConfig\":{\"size\":\"16\"}"), kCodeA, 64, 32, "trt8"},
        {"ShowConfigString", SecondTrigger("\"showConfig\":\"up\""), kCodeB, 64, 32, "trt8"},
        {"ShowModeString", SecondTrigger("\"showConfig\":{\"showMode\":\"15\"}"), kCodeA, 64, 32, "trt8"},
        {"HorAlignArray", SecondTrigger("\"showConfig\":{\"horAlign\":[1]}"), kCodeA, 64, 32, "trt8"},
        {"TextAreaArray", SecondTrigger("\"textArea\":[1]"), kCodeB, 64, 32, "trt8"},
        {"AreaXBoolean", SecondTrigger("\"textArea\":{\"x\":true}"), kCodeA, 64, 32, "trt8"},
        {"AreaHeightFraction", SecondTrigger("\"textArea\":{\"regionHeight\":2.5}"), kCodeA, 64, 32, "trt8"},
    };
}

void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class ParseConfigReject : public ::testing::TestWithParam<RejectCase> {};

TEST_P(ParseConfigReject, ReturnsCodeKeepsListAndEarlierFields) {
    const RejectCase& c = GetParam();
    TestDevice dev;
    dev.m_iWidth = 7;
    dev.m_iHeight = 9;
    dev.m_strProtoType = "T0";
    std::vector<CLineParam> vlp = SentinelList();
    LogCapture log;

    EXPECT_EQ(Parse(dev, c.doc, vlp), c.code);

    EXPECT_EQ(dev.m_iWidth.load(), c.width);
    EXPECT_EQ(dev.m_iHeight.load(), c.height);
    EXPECT_EQ(dev.m_strProtoType, c.proto);
    ASSERT_EQ(vlp.size(), 1u);
    EXPECT_EQ(vlp[0].m_strSec, "keep");

    char expected[80];
    snprintf(expected, sizeof(expected), "] [0x0190003e] - [errorcode=0x%08x] ", static_cast<unsigned>(c.code));
    const std::vector<LogLine> errs = log.Matching("[errorcode=");
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_EQ(errs[0].level, VXLOG_LEVEL_ERROR);
    EXPECT_EQ(errs[0].module, "driver_error");
    EXPECT_EQ(errs[0].text.rfind("[ParseConfig:", 0), 0u) << errs[0].text;
    const std::string& t = errs[0].text;
    ASSERT_GE(t.size(), strlen(expected));
    EXPECT_EQ(t.substr(t.size() - strlen(expected)), expected) << "code and an empty text end the line";
}

INSTANTIATE_TEST_SUITE_P(Documents, ParseConfigReject, ::testing::ValuesIn(RejectCases()),
                         [](const ::testing::TestParamInfo<RejectCase>& info) { return info.param.name; });

// --- accepted documents ------------------------------------------------------

struct LineCase {
    const char* name;
    std::string doc;
    std::string sec;
    int dispIn;
    unsigned color;
    int centerStyle;
    unsigned fontSize;
};

const std::string kText = "\"tagTexts\":[" + Tag(1, "T") + "]";

std::vector<LineCase> LineCases() {
    const std::string dflt15 = "\"showConfig\":{\"showMode\":15},";
    const std::string dfltYellow = "\"fontConfig\":{\"color\":{\"red\":255,\"green\":255,\"blue\":0}},";
    const std::string black = "\"fontConfig\":{\"color\":{\"red\":0,\"green\":0,\"blue\":0}}";
    return {
        // Column join.
        {"TagAndCustomAdjacent", OneLine("trt8", "\"tagTexts\":[" + Tag(1, "A") + "],\"customTexts\":[" +
                                                     Custom(2, "B") + "]"),
         "A,B", 0, 0, 0, 0},
        {"GapsBecomeEmptyFields", OneLine("trt8", "\"tagTexts\":[" + Tag(2, "A") + "],\"customTexts\":[" +
                                                      Custom(4, "B") + "]"),
         ",A,,B", 0, 0, 0, 0},
        {"ColumnsSortedNotByOrder", OneLine("trt8", "\"tagTexts\":[" + Tag(3, "C") + "," + Tag(1, "A") + "]"),
         "A,,C", 0, 0, 0, 0},
        {"TagWinsOverCustom", OneLine("trt8", "\"customTexts\":[" + Custom(1, "B") + "],\"tagTexts\":[" +
                                                  Tag(1, "A") + "]"),
         "A", 0, 0, 0, 0},
        {"FirstTagWins", OneLine("trt8", "\"tagTexts\":[" + Tag(1, "A") + "," + Tag(1, "C") + "]"), "A", 0, 0, 0,
         0},
        {"EmptyCustomIsBlank", OneLine("trt8", "\"customTexts\":[" + Custom(1, "") + "]"), " ", 0, 0, 0, 0},
        {"EmptyTagStaysEmpty", OneLine("trt8", "\"tagTexts\":[" + Tag(1, "") + "," + Tag(2, "B") + "]"), ",B", 0,
         0, 0, 0},
        {"HighestColumnAllowed", OneLine("trt8", "\"tagTexts\":[" + Tag(461, "Z") + "]"), std::string(460, ',') + "Z",
         0, 0, 0, 0},
        {"Gb2312Text", OneLine("trt8", "\"tagTexts\":[" + Tag(1, "\xE4\xB8\xAD\xE6\x96\x87") + "]"),
         "\xD6\xD0\xCE\xC4", 0, 0, 0, 0},
        // Show mode: the line's own, else the document's, mapped by protocol type.
        {"ShowModeDefaultV6", OneLine("trt8", kText + ",\"showConfig\":{\"showMode\":0}", dflt15), "T", 94, 0, 0, 0},
        {"ShowModeDefaultT1", OneLine("T1", kText + ",\"showConfig\":{\"showMode\":0}", dflt15), "T", 26, 0, 0, 0},
        {"ShowModeMissingUsesDefault", OneLine("trt8", kText, dflt15), "T", 94, 0, 0, 0},
        {"ShowModeOwnBeatsDefault", OneLine("T1", kText + ",\"showConfig\":{\"showMode\":17}", dflt15), "T", 27, 0,
         0, 0},
        {"ShowModeLow8Bits", OneLine("T1", kText + ",\"showConfig\":{\"showMode\":273}"), "T", 27, 0, 0, 0},
        {"ShowModeSnowHasNoCode", OneLine("trt8", kText + ",\"showConfig\":{\"showMode\":7}"), "T", 0, 0, 0, 0},
        {"OtherProtocolUsesT1Codes", OneLine("V5", kText + ",\"showConfig\":{\"showMode\":6}"), "T", 41, 0, 0, 0},
        // Alignment keeps its low 8 bits.
        {"HorAlign257IsCentre", OneLine("trt8", kText + ",\"showConfig\":{\"horAlign\":257}"), "T", 0, 0, 1, 0},
        {"HorAlignRight", OneLine("trt8", kText + ",\"showConfig\":{\"horAlign\":2}"), "T", 0, 0, 2, 0},
        // Colour: the line's own, else the document's.
        {"ColourFallsBackToDefault", OneLine("trt8", kText + "," + black, dfltYellow), "T", 0, 4, 0, 0},
        {"ColourOwnBeatsDefault",
         OneLine("trt8", kText + ",\"fontConfig\":{\"color\":{\"red\":255,\"green\":0,\"blue\":0}}", dfltYellow),
         "T", 0, 1, 0, 0},
        {"ColourNeitherRecognised",
         OneLine("trt8", kText + "," + black, "\"fontConfig\":{\"color\":{\"red\":254,\"green\":0,\"blue\":0}},"),
         "T", 0, 0, 0, 0},
        // Font size.
        {"SizeGiven", OneLine("trt8", kText + ",\"fontConfig\":{\"size\":24}"), "T", 0, 0, 0, 24},
        {"SizeMissingIsZero", OneLine("trt8", kText + ",\"fontConfig\":{}"), "T", 0, 0, 0, 0},
        {"NullHoldersReadAsAbsent",
         OneLine("trt8", kText + ",\"fontConfig\":null,\"showConfig\":null,\"textArea\":null"), "T", 0, 0, 0, 0},
    };
}

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class ParseConfigLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ParseConfigLine, BuildsRecord) {
    const LineCase& c = GetParam();
    TestDevice dev;
    std::vector<CLineParam> vlp;
    ASSERT_EQ(Parse(dev, c.doc, vlp), 0);
    ASSERT_EQ(vlp.size(), 1u);
    const CLineParam& l = vlp[0];
    EXPECT_EQ(l.m_strSec, c.sec);
    EXPECT_EQ(l.m_strDisContent, c.sec);
    EXPECT_EQ(l.m_iDispIn, c.dispIn);
    EXPECT_EQ(l.m_iSecFontColor, c.color);
    EXPECT_EQ(l.m_iCenterStyle, c.centerStyle);
    EXPECT_EQ(l.m_iSecFontSize, c.fontSize);
    EXPECT_FALSE(l.m_bDisPlay);
}

INSTANTIATE_TEST_SUITE_P(Documents, ParseConfigLine, ::testing::ValuesIn(LineCases()),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

TEST(ParseConfig, StoresSizeProtocolAndAreaAndReplacesList) {
    TestDevice dev;
    std::vector<CLineParam> vlp = SentinelList();
    const std::string doc = Params(
        "\"width\":128,\"height\":48,\"treatyTypeId\":\"trt8\"," +
        Contents({Line("\"tagTexts\":[" + Tag(1, "one") + "],\"textArea\":{\"x\":3,\"y\":16,\"regionWidth\":96,"
                       "\"regionHeight\":32}"),
                  Line(""), Line("\"customTexts\":[" + Custom(1, "three") + "]")}));
    ASSERT_EQ(Parse(dev, doc, vlp), 0);
    EXPECT_EQ(dev.m_iWidth.load(), 128);
    EXPECT_EQ(dev.m_iHeight.load(), 48);
    EXPECT_EQ(dev.m_strProtoType, "trt8");
    ASSERT_EQ(vlp.size(), 3u) << "one record per entry, the old list replaced";
    EXPECT_EQ(vlp[0].m_strSec, "one");
    EXPECT_EQ(vlp[1].m_strSec, "");
    EXPECT_EQ(vlp[2].m_strSec, "three");
    EXPECT_EQ(vlp[2].m_strSecTest, "three");
    const LED_PARAM_S& a = vlp[0].stArea;
    EXPECT_EQ(a.iXBegin, 3);
    EXPECT_EQ(a.iYBegin, 16);
    EXPECT_EQ(a.iLength, 96);
    EXPECT_EQ(a.iHeight, 32);
    EXPECT_EQ(a.iXEnd, 0);
    EXPECT_EQ(a.iYEnd, 0);
    EXPECT_EQ(a.iverAlign, 0);
}

TEST(ParseConfig, DocumentWithoutTextEmptiesList) {
    const std::vector<std::string> docs = {
        Params(Head("trt8") + Contents({})),
        Params(Head("T1") + Contents({Line(""), "{}", Line("\"tagTexts\":[],\"customTexts\":null")})),
    };
    for (const std::string& doc : docs) {
        TestDevice dev;
        std::vector<CLineParam> vlp = SentinelList();
        EXPECT_EQ(Parse(dev, doc, vlp), 0) << doc;
        EXPECT_TRUE(vlp.empty()) << doc;
    }
}

TEST(ParseConfig, LogsEachLine) {
    TestDevice dev;
    dev.m_strDevIp = "10.0.0.5";
    std::vector<CLineParam> vlp;
    LogCapture log;
    const std::string doc = OneLine(
        "trt8", "\"tagTexts\":[" + Tag(1, "A") + "],\"customTexts\":[" + Custom(2, "B") +
                    "],\"showConfig\":{\"horAlign\":1},\"textArea\":{\"x\":1,\"y\":2,\"regionWidth\":3,"
                    "\"regionHeight\":4}");
    ASSERT_EQ(Parse(dev, doc, vlp), 0);

    const long text = log.IndexOf("] - Zemble Device[10.0.0.5] current show text is [A,B][A,B]");
    const long align = log.IndexOf("] - m_iCenterStyle is 1");
    const long area = log.IndexOf("] - Device[10.0.0.5] parse current Area[1,2]-[3-4]");
    ASSERT_GE(text, 0);
    ASSERT_GT(align, text);
    ASSERT_GT(area, align);
    for (long i : {text, align, area}) {
        const LogLine l = log.Lines()[static_cast<size_t>(i)];
        EXPECT_EQ(l.text.rfind("[ParseConfig:", 0), 0u) << l.text;
        EXPECT_EQ(l.module, "driver");
        EXPECT_EQ(l.level, VXLOG_LEVEL_INFO);
    }
    EXPECT_FALSE(log.Contains("[errorcode="));
}

TEST(ParseConfig, NestingWithinLimitIsAccepted) {
    // Deep but bounded nesting under an ignored key does not disturb the document.
    TestDevice dev;
    std::vector<CLineParam> vlp;
    const std::string doc = Params(Head("trt8") + "\"extra\":" + std::string(500, '[') + std::string(500, ']') + "," +
                                   Contents({Line(kText)}));
    ASSERT_EQ(Parse(dev, doc, vlp), 0);
    ASSERT_EQ(vlp.size(), 1u);
    EXPECT_EQ(vlp[0].m_strSec, "T");
}

TEST(ParseConfig, NullTextIsRefused) {
    TestDevice dev;
    std::vector<CLineParam> vlp = SentinelList();
    EXPECT_EQ(dev.ParseConfig(nullptr, vlp), kCodeA);
    EXPECT_EQ(vlp.size(), 1u);
}

}  // namespace
