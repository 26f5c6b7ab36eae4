// SetRemoteConfig and the local protocol-type file: queueing, rejection and
// the fallback to ".//LEDTypeConfig.xml" in the working directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "config_fixtures.h"
#include "log_capture.h"
#include "scratch_directory.h"

using namespace cfgdoc;

namespace {

// Runs each test in a fresh, empty working directory, since the local file's
// path is relative.
class ConfigIntake : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.Enter("cfg_intake")); }
    void TearDown() override {
        remove("LEDTypeConfig.xml");
        EXPECT_TRUE(m_dir.Leave());
    }
    static void WriteLocalFile(const std::string& content) {
        FILE* f = fopen("LEDTypeConfig.xml", "wb");
        ASSERT_NE(f, nullptr);
        fwrite(content.data(), 1, content.size(), f);
        fclose(f);
    }
    static DEV_INT Set(CTarvelDevice& dev, const std::string& doc) {
        std::string text = doc;
        return dev.SetRemoteConfig(nullptr, &text[0], static_cast<DEV_UINT>(text.size()));
    }
    static size_t Queued(CTarvelDevice& dev) { return dev.Snapshot().uiQueued; }

    ScratchDirectory m_dir;
};

const std::string kDocA = OneLine("trt8", "\"tagTexts\":[" + Tag(1, "A") + "]," + Placed());
const std::string kDocB = OneLine("trt8", "\"tagTexts\":[" + Tag(1, "B") + "]," + Placed());

TEST_F(ConfigIntake, NullDocumentIsFormatError) {
    CTarvelDevice dev;
    host::LogCapture log;
    EXPECT_EQ(dev.SetRemoteConfig(nullptr, nullptr, 0), static_cast<DEV_INT>(0x82000007));
    EXPECT_EQ(Queued(dev), 0u);
    EXPECT_EQ(dev.Snapshot().strProtoType, "T1");
    const std::vector<host::LogLine> errs = log.Matching("[errorcode=0x82000007]");
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_EQ(errs[0].module, "driver_error");
    EXPECT_EQ(errs[0].text.rfind("[SetRemoteConfig:", 0), 0u) << errs[0].text;
    const std::string tail = "] [0x0190003e] - [errorcode=0x82000007] Plugin: param's format is wrong, xml:null";
    ASSERT_GE(errs[0].text.size(), tail.size());
    EXPECT_EQ(errs[0].text.substr(errs[0].text.size() - tail.size()), tail);
}

TEST_F(ConfigIntake, ValidDocumentsQueueInOrder) {
    CTarvelDevice dev;
    GiveAddress(dev, "127.0.0.1");
    host::LogCapture log;
    EXPECT_EQ(Set(dev, kDocA), 0);
    EXPECT_EQ(Queued(dev), 1u);
    EXPECT_EQ(Set(dev, kDocB), 0);
    ASSERT_EQ(Queued(dev), 2u);

    EXPECT_TRUE(log.Contains("[SetRemoteConfig:"));
    EXPECT_EQ(log.Count("] - [DEBUG] Device[127.0.0.1] SetRemoteConfig data is[" + kDocA + "]"), 1u);
    EXPECT_EQ(log.Count("] - Device[127.0.0.1] current showText buffer size = [0][1]"), 1u);
    EXPECT_EQ(log.Count("] - Device[127.0.0.1] current showText buffer size = [0][2]"), 1u);
    EXPECT_FALSE(log.Contains("LoadLocalXmlInfo")) << "the local file is read only after a rejection";
    // Whether the lines can be laid out is checked without a word.
    for (const char* func : {"[GetverAlign:", "[CalcXYPoint:", "[FillSpacesAndWrap:", "[SendTextToLedByNetV6:"}) {
        EXPECT_FALSE(log.Contains(func)) << func;
    }
    QueuedDocument first, second;
    ASSERT_TRUE(dev.PopVector(first));
    ASSERT_TRUE(dev.PopVector(second));
    EXPECT_EQ(first.lines.at(0).m_strSec, "A");
    EXPECT_EQ(second.lines.at(0).m_strSec, "B");
}

TEST_F(ConfigIntake, DocumentWithoutTextQueuesNothing) {
    CTarvelDevice dev;
    ASSERT_EQ(Set(dev, kDocA), 0);
    host::LogCapture log;
    EXPECT_EQ(Set(dev, Params(Head("trt8") + Contents({Line("")}))), 0);
    EXPECT_EQ(Queued(dev), 1u);
    EXPECT_TRUE(log.Contains("current showText buffer size = [0][1]"));
}

TEST_F(ConfigIntake, RejectedDocumentReadsLocalFile) {
    WriteLocalFile("<LedConfig><ProtoType>trt8</ProtoType></LedConfig>");
    CTarvelDevice dev;
    host::LogCapture log;
    EXPECT_EQ(Set(dev, "{not json"), -1);
    EXPECT_EQ(dev.Snapshot().strProtoType, "trt8");
    EXPECT_EQ(Queued(dev), 0u);

    // The parser's line, then the local file's, then the intake's own.
    const long parse = log.IndexOf("[ParseConfig:");
    const long local = log.IndexOf("[LoadLocalXmlInfo:", parse < 0 ? 0 : static_cast<size_t>(parse));
    const long fail = log.IndexOf("] [0x0190003e] - ParseConfigXml fail! ConfigXml = [ {not json ]",
                                  local < 0 ? 0 : static_cast<size_t>(local));
    ASSERT_GE(parse, 0);
    ASSERT_GT(local, parse);
    ASSERT_GT(fail, local);
    EXPECT_EQ(log.Lines()[static_cast<size_t>(fail)].text.rfind("[SetRemoteConfig:", 0), 0u);
    EXPECT_TRUE(
        log.Contains("] - [DEBUG] LoadLocalXmlInfo LEDTypeConfig is[<LedConfig>\n    <ProtoType>trt8"
                     "</ProtoType>\n</LedConfig>\n] Get m_strProtoType data is[trt8]"));

    // The lock is free again: the next document goes through.
    EXPECT_EQ(Set(dev, kDocA), 0);
    EXPECT_EQ(Queued(dev), 1u);
}

TEST_F(ConfigIntake, RejectedDocumentWithoutFileKeepsType) {
    CTarvelDevice dev;
    host::LogCapture log;
    EXPECT_EQ(Set(dev, ""), -1);
    EXPECT_EQ(dev.Snapshot().strProtoType, "T1");
    EXPECT_TRUE(log.Contains("] - [DEBUG] LoadLocalXmlInfo LEDTypeConfig is[] Get m_strProtoType data is[T1]"));
}

// The protocol type a rejected document leaves, by local file content. An
// accepted document set "V5X" before; the rejected one names "trt8" but is
// refused for its missing "contents", so its own type never counts.
struct LocalFileCase {
    const char* name;
    const char* file;  // null: no file
    const char* proto;
};

void PrintTo(const LocalFileCase& c, std::ostream* os) { *os << c.name; }

class ConfigIntakeLocalFile : public ConfigIntake, public ::testing::WithParamInterface<LocalFileCase> {};

TEST_P(ConfigIntakeLocalFile, SettlesProtocolType) {
    const LocalFileCase& c = GetParam();
    if (c.file != nullptr) WriteLocalFile(c.file);
    CTarvelDevice dev;
    ASSERT_EQ(Set(dev, OneLine("V5X", "\"tagTexts\":[" + Tag(1, "A") + "]," + Placed())), 0);
    EXPECT_EQ(Set(dev, Params(Head("trt8") + "\"x\":0")), -1);
    EXPECT_EQ(dev.Snapshot().strProtoType, c.proto);
    EXPECT_EQ(Queued(dev), 1u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Files, ConfigIntakeLocalFile,
    ::testing::Values(LocalFileCase{"NoFile", nullptr, "V5X"},
                      LocalFileCase{"ProtoTypeWins", "<a><ProtoType>trt8</ProtoType></a>", "trt8"},
                      LocalFileCase{"OtherText", "<?xml version=\"1.0\"?><a><ProtoType>T1</ProtoType></a>", "T1"},
                      LocalFileCase{"FirstElementWins", "<a><ProtoType>trt8</ProtoType><ProtoType>T1</ProtoType></a>",
                                    "trt8"},
                      LocalFileCase{"EmptyElement", "<a><ProtoType></ProtoType></a>", "V5X"},
                      LocalFileCase{"SelfClosedElement", "<a><ProtoType/></a>", "V5X"},
                      LocalFileCase{"NotADirectChild", "<a><b><ProtoType>trt8</ProtoType></b></a>", "V5X"},
                      LocalFileCase{"NameIsCaseSensitive", "<a><prototype>trt8</prototype></a>", "V5X"},
                      LocalFileCase{"NotXml", "trt8", "V5X"}, LocalFileCase{"EmptyFile", "", "V5X"}),
    [](const ::testing::TestParamInfo<LocalFileCase>& info) { return info.param.name; });
// clang-format on

}  // namespace
