// The configuration document parser: rejections with their codes, which leave
// the device as it was, the column join, the per-line settings and their
// document defaults.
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

VXPR_INT32 Parse(CTarvelDevice& dev, const std::string& doc, std::vector<CLineParam>& vlp) {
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
};

std::string DeepArrays(int depth) { return "{\"params\":" + std::string(depth, '[') + std::string(depth, ']') + "}"; }

std::vector<RejectCase> RejectCases() {
    const std::string sz = "\"width\":64,\"height\":32,";
    return {
        // The document itself.
        {"EmptyText", "", kCodeA},
        {"NotJson", "{\"params\":", kCodeA},
        {"BlanksOnly", "   ", kCodeA},
        {"EuroSignCutsText",
         OneLine("trt8", "\"tagTexts\":[" +
                             Tag(1,
                                 "a\xE2\x82\xAC"
                                 "b") +
                             "]"),
         kCodeA},
        {"DeepNesting", DeepArrays(10000), kCodeA},
        {"RootArray", "[" + Params(Head("trt8") + Contents({})) + "]", kCodeB},
        {"RootNumber", "5", kCodeB},
        {"ParamsMissing", "{\"other\":{}}", kCodeB},
        {"ParamsNull", "{\"params\":null}", kCodeB},
        {"ParamsString", "{\"params\":\"x\"}", kCodeB},
        // Screen size and protocol type; the later keys are bad, so the values read
        // first are at stake.
        {"WidthMissing", Params("\"height\":32,\"treatyTypeId\":\"trt8\"," + Contents({})), kCodeA},
        {"WidthFraction", Params("\"width\":128.5,\"height\":32,\"treatyTypeId\":\"trt8\"," + Contents({})), kCodeA},
        {"WidthString", Params("\"width\":\"128\",\"height\":32,\"treatyTypeId\":\"trt8\"," + Contents({})), kCodeA},
        {"WidthBeyondInt", Params("\"width\":2147483648,\"height\":32,\"treatyTypeId\":\"trt8\"," + Contents({})),
         kCodeA},
        {"HeightMissing", Params("\"width\":64,\"treatyTypeId\":\"trt8\"," + Contents({})), kCodeA},
        {"HeightNull", Params("\"width\":64,\"height\":null,\"treatyTypeId\":\"trt8\"," + Contents({})), kCodeA},
        {"TreatyNumber", Params(sz + "\"treatyTypeId\":8," + Contents({})), kCodeB},
        {"TreatyMissing", Params(sz + Contents({})), kCodeB},
        {"ContentsMissing", Params(Head("trt8") + "\"x\":1"), kCodeB},
        {"ContentsNull", Params(Head("trt8") + "\"contents\":null"), kCodeB},
        {"ContentsObject", Params(Head("trt8") + "\"contents\":{}"), kCodeB},
        // Document defaults of the wrong kind.
        {"DefaultFontConfigString", Params(Head("trt8") + "\"fontConfig\":\"big\"," + Contents({})), kCodeB},
        {"DefaultColorArray", Params(Head("trt8") + "\"fontConfig\":{\"color\":[255,0,0]}," + Contents({})), kCodeB},
        {"DefaultRedString", Params(Head("trt8") + "\"fontConfig\":{\"color\":{\"red\":\"255\"}}," + Contents({})),
         kCodeA},
        {"DefaultShowConfigNumber", Params(Head("trt8") + "\"showConfig\":3," + Contents({})), kCodeB},
        {"DefaultShowModeObject", Params(Head("trt8") + "\"showConfig\":{\"showMode\":{}}," + Contents({})), kCodeA},
        {"DefaultHorAlignString", Params(Head("trt8") + "\"showConfig\":{\"horAlign\":\"1\"}," + Contents({})), kCodeA},
        // Text fields; the first line is valid, so a partly built list is at stake.
        {"TagNotObject", SecondTrigger("\"tagTexts\":[5]"), kCodeA},
        {"TagNull", SecondTrigger("\"tagTexts\":[null]"), kCodeA},
        {"TagColumnMissing", SecondTrigger("\"tagTexts\":[{\"tagText\":\"a\"}]"), kCodeA},
        {"TagColumnNull", SecondTrigger("\"tagTexts\":[{\"column\":null,\"tagText\":\"a\"}]"), kCodeA},
        {"TagColumnString", SecondTrigger("\"tagTexts\":[{\"column\":\"1\",\"tagText\":\"a\"}]"), kCodeA},
        {"TagTextMissing", SecondTrigger("\"tagTexts\":[{\"column\":1}]"), kCodeB},
        {"TagTextNumber", SecondTrigger("\"tagTexts\":[{\"column\":1,\"tagText\":1}]"), kCodeB},
        {"CustomNotObject", SecondTrigger("\"customTexts\":[\"a\"]"), kCodeA},
        {"CustomColumnFraction", SecondTrigger("\"customTexts\":[{\"column\":1.5,\"customText\":\"a\"}]"), kCodeA},
        {"CustomTextMissing", SecondTrigger("\"customTexts\":[{\"column\":1}]"), kCodeB},
        {"CustomTextNull", SecondTrigger("\"customTexts\":[{\"column\":1,\"customText\":null}]"), kCodeB},
        // Column limits.
        {"ColumnZero", SecondTrigger("\"tagTexts\":[" + Tag(0, "a") + "]"), kCodeA},
        {"ColumnNegative", SecondTrigger("\"customTexts\":[" + Custom(-3, "a") + "]"), kCodeA},
        {"ColumnAboveMaximum", SecondTrigger("\"tagTexts\":[" + Tag(462, "a") + "]"), kCodeA},
        {"ColumnIntMax", SecondTrigger("\"customTexts\":[" + Custom(2147483647, "a") + "]"), kCodeA},
        // Line holders and values of the wrong kind.
        {"ContentsElementString", SecondLine("\"x\""), kCodeB},
        {"ContentsElementNull", SecondLine("null"), kCodeB},
        {"TriggerShowNumber", SecondLine("{\"triggerShow\":5}"), kCodeB},
        {"TagTextsObject", SecondTrigger("\"tagTexts\":{\"column\":1}"), kCodeB},
        {"CustomTextsString", SecondTrigger("\"customTexts\":\"a\""), kCodeB},
        {"FontConfigArray", SecondTrigger("\"fontConfig\":[]"), kCodeB},
        {"ColorString", SecondTrigger("\"fontConfig\":{\"color\":\"red\"}"), kCodeB},
        {"BlueObject", SecondTrigger("\"fontConfig\":{\"color\":{\"blue\":{}}}"), kCodeA},
        {"SizeString", SecondTrigger("\"fontConfig\":{\"size\":\"16\"}"), kCodeA},
        {"ShowConfigString", SecondTrigger("\"showConfig\":\"up\""), kCodeB},
        {"ShowModeString", SecondTrigger("\"showConfig\":{\"showMode\":\"15\"}"), kCodeA},
        {"HorAlignArray", SecondTrigger("\"showConfig\":{\"horAlign\":[1]}"), kCodeA},
        {"TextAreaArray", SecondTrigger("\"textArea\":[1]"), kCodeB},
        {"AreaXBoolean", SecondTrigger("\"textArea\":{\"x\":true}"), kCodeA},
        {"AreaHeightFraction", SecondTrigger("\"textArea\":{\"regionHeight\":2.5}"), kCodeA},
        // Well formed, but no sender could lay the line out.
        {"FontSizeMissing", OneLine("T1", "\"tagTexts\":[" + Tag(1, "a") + "]"), kCodeA},
        {"NullHoldersLeaveNoFontSize",
         OneLine("trt8",
                 "\"tagTexts\":[" + Tag(1, "a") + "],\"fontConfig\":null,\"showConfig\":null,\"textArea\":null"),
         kCodeA},
    };
}

void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class ParseConfigReject : public ::testing::TestWithParam<RejectCase> {};

TEST_P(ParseConfigReject, ReturnsCodeAndChangesNothing) {
    const RejectCase& c = GetParam();
    CTarvelDevice dev;
    std::vector<CLineParam> vlp;
    // An earlier document gave the device a size and a type of its own.
    ASSERT_EQ(Parse(dev, Params("\"width\":7,\"height\":9,\"treatyTypeId\":\"T0\"," + Contents({})), vlp), 0);
    vlp = SentinelList();
    host::LogCapture log;

    EXPECT_EQ(Parse(dev, c.doc, vlp), c.code);

    const TarvelDeviceState state = dev.Snapshot();
    EXPECT_EQ(state.iWidth, 7);
    EXPECT_EQ(state.iHeight, 9);
    EXPECT_EQ(state.strProtoType, "T0");
    ASSERT_EQ(vlp.size(), 1u);
    EXPECT_EQ(vlp[0].m_strSec, "keep");

    char expected[80];
    snprintf(expected, sizeof(expected), "] [0x0190003e] - [errorcode=0x%08x] ", static_cast<unsigned>(c.code));
    const std::vector<host::LogLine> errs = log.Matching("[errorcode=");
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_EQ(errs[0].level, VXLOG_LEVEL_ERROR);
    EXPECT_EQ(errs[0].module, "driver_error");
    EXPECT_EQ(errs[0].text.rfind("[ParseConfig:", 0), 0u) << errs[0].text;
    const std::string& t = errs[0].text;
    ASSERT_GE(t.size(), strlen(expected));
    EXPECT_EQ(t.substr(t.size() - strlen(expected)), expected) << "code and an empty text end the line";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Documents, ParseConfigReject, ::testing::ValuesIn(RejectCases()),
                         [](const ::testing::TestParamInfo<RejectCase>& info) { return info.param.name; });
// clang-format on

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

const std::string kText = "\"tagTexts\":[" + Tag(1, "T") + "]," + Placed();

// A line with these text fields that can be laid out.
std::string Fields(const std::string& fields) { return fields + "," + Placed(); }

std::vector<LineCase> LineCases() {
    const std::string dflt15 = "\"showConfig\":{\"showMode\":15},";
    const std::string dfltYellow = "\"fontConfig\":{\"color\":{\"red\":255,\"green\":255,\"blue\":0}},";
    const std::string black = "\"color\":{\"red\":0,\"green\":0,\"blue\":0}";
    const std::string textT = "\"tagTexts\":[" + Tag(1, "T") + "],";
    return {
        // Column join.
        {"TagAndCustomAdjacent",
         OneLine("trt8", Fields("\"tagTexts\":[" + Tag(1, "A") + "],\"customTexts\":[" + Custom(2, "B") + "]")), "A,B",
         0, 0, 0, 16},
        {"GapsBecomeEmptyFields",
         OneLine("trt8", Fields("\"tagTexts\":[" + Tag(2, "A") + "],\"customTexts\":[" + Custom(4, "B") + "]")),
         ",A,,B", 0, 0, 0, 16},
        {"ColumnsSortedNotByOrder", OneLine("trt8", Fields("\"tagTexts\":[" + Tag(3, "C") + "," + Tag(1, "A") + "]")),
         "A,,C", 0, 0, 0, 16},
        {"TagWinsOverCustom",
         OneLine("trt8", Fields("\"customTexts\":[" + Custom(1, "B") + "],\"tagTexts\":[" + Tag(1, "A") + "]")), "A", 0,
         0, 0, 16},
        {"FirstTagWins", OneLine("trt8", Fields("\"tagTexts\":[" + Tag(1, "A") + "," + Tag(1, "C") + "]")), "A", 0, 0,
         0, 16},
        {"EmptyCustomIsBlank", OneLine("trt8", Fields("\"customTexts\":[" + Custom(1, "") + "]")), " ", 0, 0, 0, 16},
        {"EmptyTagStaysEmpty", OneLine("trt8", Fields("\"tagTexts\":[" + Tag(1, "") + "," + Tag(2, "B") + "]")), ",B",
         0, 0, 0, 16},
        {"HighestColumnAllowed", OneLine("trt8", Fields("\"tagTexts\":[" + Tag(461, "Z") + "]")),
         std::string(460, ',') + "Z", 0, 0, 0, 16},
        {"Gb2312Text", OneLine("trt8", Fields("\"tagTexts\":[" + Tag(1, "\xE4\xB8\xAD\xE6\x96\x87") + "]")),
         "\xD6\xD0\xCE\xC4", 0, 0, 0, 16},
        // Show mode: the line's own, else the document's, mapped by protocol type.
        {"ShowModeDefaultV6", OneLine("trt8", kText + ",\"showConfig\":{\"showMode\":0}", dflt15), "T", 94, 0, 0, 16},
        {"ShowModeDefaultV5", OneLine("T1", kText + ",\"showConfig\":{\"showMode\":0}", dflt15), "T", 26, 0, 0, 16},
        {"ShowModeMissingUsesDefault", OneLine("trt8", kText, dflt15), "T", 94, 0, 0, 16},
        {"ShowModeOwnBeatsDefault", OneLine("T1", kText + ",\"showConfig\":{\"showMode\":17}", dflt15), "T", 27, 0, 0,
         16},
        {"ShowModeLow8Bits", OneLine("T1", kText + ",\"showConfig\":{\"showMode\":273}"), "T", 27, 0, 0, 16},
        {"ShowModeSnowHasNoCode", OneLine("trt8", kText + ",\"showConfig\":{\"showMode\":7}"), "T", 0, 0, 0, 16},
        {"OtherProtocolUsesV5Codes", OneLine("V5", kText + ",\"showConfig\":{\"showMode\":6}"), "T", 41, 0, 0, 16},
        // Alignment keeps its low 8 bits.
        {"HorAlign257IsCentre", OneLine("trt8", kText + ",\"showConfig\":{\"horAlign\":257}"), "T", 0, 0, 1, 16},
        {"HorAlignRight", OneLine("trt8", kText + ",\"showConfig\":{\"horAlign\":2}"), "T", 0, 0, 2, 16},
        // Colour: the line's own, else the document's.
        {"ColourFallsBackToDefault", OneLine("trt8", textT + Placed(black), dfltYellow), "T", 0, 4, 0, 16},
        {"ColourOwnBeatsDefault",
         OneLine("trt8", textT + Placed("\"color\":{\"red\":255,\"green\":0,\"blue\":0}"), dfltYellow), "T", 0, 1, 0,
         16},
        {"ColourNeitherRecognised",
         OneLine("trt8", textT + Placed(black), "\"fontConfig\":{\"color\":{\"red\":254,\"green\":0,\"blue\":0}},"),
         "T", 0, 0, 0, 16},
        // Font size.
        {"SizeGiven", OneLine("trt8", textT + Placed("", 24)), "T", 0, 0, 0, 24},
    };
}

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class ParseConfigLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ParseConfigLine, BuildsRecord) {
    const LineCase& c = GetParam();
    CTarvelDevice dev;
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

// clang-format off
INSTANTIATE_TEST_SUITE_P(Documents, ParseConfigLine, ::testing::ValuesIn(LineCases()),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });
// clang-format on

TEST(ParseConfig, StoresSizeProtocolAndAreaAndReplacesList) {
    CTarvelDevice dev;
    std::vector<CLineParam> vlp = SentinelList();
    const std::string doc =
        Params("\"width\":128,\"height\":48,\"treatyTypeId\":\"trt8\"," +
               Contents({Line("\"tagTexts\":[" + Tag(1, "one") +
                              "],\"fontConfig\":{\"size\":16},"
                              "\"textArea\":{\"x\":3,\"y\":16,\"regionWidth\":96,\"regionHeight\":32}"),
                         Line(Fields("\"tagTexts\":[" + Tag(2, "two") + "]")),
                         Line(Fields("\"customTexts\":[" + Custom(1, "three") + "]"))}));
    ASSERT_EQ(Parse(dev, doc, vlp), 0);
    const TarvelDeviceState state = dev.Snapshot();
    EXPECT_EQ(state.iWidth, 128);
    EXPECT_EQ(state.iHeight, 48);
    EXPECT_EQ(state.strProtoType, "trt8");
    ASSERT_EQ(vlp.size(), 3u) << "one record per entry, the old list replaced";
    EXPECT_EQ(vlp[0].m_strSec, "one");
    EXPECT_EQ(vlp[1].m_strSec, ",two");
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
        CTarvelDevice dev;
        std::vector<CLineParam> vlp = SentinelList();
        EXPECT_EQ(Parse(dev, doc, vlp), 0) << doc;
        EXPECT_TRUE(vlp.empty()) << doc;
    }
}

TEST(ParseConfig, LogsEachLine) {
    CTarvelDevice dev;
    GiveAddress(dev, "10.0.0.5");
    std::vector<CLineParam> vlp;
    host::LogCapture log;
    const std::string doc =
        OneLine("trt8", "\"tagTexts\":[" + Tag(1, "A") + "],\"customTexts\":[" + Custom(2, "B") +
                            "],\"showConfig\":{\"horAlign\":1},\"fontConfig\":{\"size\":8},\"textArea\":{\"x\":1,"
                            "\"y\":2,\"regionWidth\":30,\"regionHeight\":9}");
    ASSERT_EQ(Parse(dev, doc, vlp), 0);

    const long text = log.IndexOf("] - Zemble Device[10.0.0.5] current show text is [A,B][A,B]");
    const long align = log.IndexOf("] - m_iCenterStyle is 1");
    const long area = log.IndexOf("] - Device[10.0.0.5] parse current Area[1,2]-[30-9]");
    ASSERT_GE(text, 0);
    ASSERT_GT(align, text);
    ASSERT_GT(area, align);
    for (long i : {text, align, area}) {
        const host::LogLine l = log.Lines()[static_cast<size_t>(i)];
        EXPECT_EQ(l.text.rfind("[ParseConfig:", 0), 0u) << l.text;
        EXPECT_EQ(l.module, "driver");
        EXPECT_EQ(l.level, VXLOG_LEVEL_INFO);
    }
    EXPECT_FALSE(log.Contains("[errorcode="));
    EXPECT_EQ(log.Lines().size(), 3u) << "checking that the line can be laid out logs nothing";
}

TEST(ParseConfig, NestingWithinLimitIsAccepted) {
    // Deep but bounded nesting under an ignored key does not disturb the document.
    CTarvelDevice dev;
    std::vector<CLineParam> vlp;
    const std::string doc = Params(Head("trt8") + "\"extra\":" + std::string(500, '[') + std::string(500, ']') + "," +
                                   Contents({Line(kText)}));
    ASSERT_EQ(Parse(dev, doc, vlp), 0);
    ASSERT_EQ(vlp.size(), 1u);
    EXPECT_EQ(vlp[0].m_strSec, "T");
}

TEST(ParseConfig, NullTextIsRefused) {
    CTarvelDevice dev;
    std::vector<CLineParam> vlp = SentinelList();
    EXPECT_EQ(dev.ParseConfig(nullptr, vlp), kCodeA);
    EXPECT_EQ(vlp.size(), 1u);
}

}  // namespace
