// Documents given to the plugin reach the screen: in order, byte for byte,
// across Connect and DisConnect, in the generation the protocol type selects.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>

#include "documents.h"
#include "hosted_device.h"
#include "log_capture.h"
#include "standin_screen.h"

namespace {

using std::chrono::seconds;

// Loads the plugin library as a host does, hands JSON documents and a connection string to a
// HostedDevice, and compares what a StandinScreen on a loopback address receives with worked
// frames. GenCase pairs a protocol type with the function that builds its expected bytes, so the
// Delivery tests run once for V5 and once for V6. The InTempFolder tests control whether
// LEDTypeConfig.xml exists, and the last test follows Chinese text through the conversion to
// GB2312. In each test the screen is listening before the device connects.
struct GenCase {
    const char* name;
    const char* proto;
    std::vector<uint8_t> (*expected)(const std::string&);
    const char* address;  // each case its own screen
};

// GoogleTest finds this overload by argument type and prints the case's name instead of the bytes
// of the struct.
void PrintTo(const GenCase& c, std::ostream* os) { *os << c.name; }

std::string UrlFor(const std::string& address, int port = 10000) {
    return "CONNECT=TCP/IP;Target=" + address + ";Port=" + std::to_string(port) + ";";
}

// Each test gets a fresh fixture, and with it its own PluginLibrary object and its own Init and
// Uninit pair.
class Delivery : public ::testing::TestWithParam<GenCase> {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use the
        // plugin without checking it again.
        ASSERT_TRUE(plugin.Loaded()) << plugin.Error();
        ASSERT_EQ(plugin.Table()->Init(), 0);
    }
    void TearDown() override { EXPECT_EQ(plugin.Table()->Uninit(), 0); }

    std::string Doc(const std::string& text) { return Document(GetParam().proto, {LineJson(text)}); }
    // The screen's frames add up from its start, so callers list every text sent so far, not just
    // the new ones. The exact count makes a surplus frame fail too, and comparing by index checks
    // the order. A fatal failure here leaves only this helper; the calling test goes on.
    void ExpectFrames(const screen::StandinScreen& s, const std::vector<std::string>& texts) {
        ASSERT_TRUE(s.WaitForFrames(texts.size(), seconds(10)));
        std::vector<screen::ReceivedFrame> frames = s.Frames();
        ASSERT_EQ(frames.size(), texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_TRUE(frames[i].decoded.ok) << frames[i].decoded.error;
            EXPECT_EQ(frames[i].raw, GetParam().expected(texts[i])) << "frame " << i;
        }
    }

    host::PluginLibrary plugin{PLUGIN_LIBRARY_PATH};
};

TEST_P(Delivery, QueuedBeforeAndAfterConnectArriveInOrder) {
    // The parameter holds an address that lacks its last digit. Each test appends a different one,
    // so no two of them share a screen address.
    std::string address = std::string(GetParam().address) + "1";
    screen::StandinScreen s(address);
    ASSERT_TRUE(s.Start()) << s.LastError();
    host::HostedDevice dev(plugin);
    EXPECT_EQ(dev.SetRemoteConfig(Doc("AB")), 0);
    EXPECT_EQ(dev.SetRemoteConfig(Doc("CD")), 0);
    ASSERT_EQ(dev.Connect(UrlFor(address)), 0);
    ExpectFrames(s, {"AB", "CD"});
    EXPECT_EQ(dev.SetRemoteConfig(Doc("EF")), 0);  // picked up by the thread's next poll
    ExpectFrames(s, {"AB", "CD", "EF"});
    EXPECT_EQ(dev.DisConnect(), 0);
}

TEST_P(Delivery, DisConnectKeepsTheQueueForTheNextConnect) {
    std::string address = std::string(GetParam().address) + "2";
    screen::StandinScreen s(address);
    ASSERT_TRUE(s.Start()) << s.LastError();
    host::HostedDevice dev(plugin);
    ASSERT_EQ(dev.Connect(UrlFor(address)), 0);
    ASSERT_EQ(dev.DisConnect(), 0);
    EXPECT_EQ(dev.SetRemoteConfig(Doc("GH")), 0);
    EXPECT_EQ(dev.SetRemoteConfig(Doc("IJ")), 0);
    // This covers the first Connect as well: with an empty queue it opened no connection to the
    // screen, so a successful Connect alone doesn't show that a screen is there.
    EXPECT_EQ(s.Connections(), 0u);  // nothing is sent while disconnected
    ASSERT_EQ(dev.Connect(UrlFor(address)), 0);
    ExpectFrames(s, {"GH", "IJ"});
    EXPECT_EQ(dev.DisConnect(), 0);
}

TEST_P(Delivery, TheConnectionStringsPortDoesNotMatter) {
    std::string address = std::string(GetParam().address) + "3";
    screen::StandinScreen s(address);
    ASSERT_TRUE(s.Start()) << s.LastError();
    host::HostedDevice dev(plugin);
    EXPECT_EQ(dev.SetRemoteConfig(Doc("KL")), 0);
    // The screen is told no port and the string names 4321, yet the frame arrives, so the port
    // used to reach the screen doesn't come from the string.
    ASSERT_EQ(dev.Connect(UrlFor(address, 4321)), 0);
    ExpectFrames(s, {"KL"});
    EXPECT_EQ(dev.DisConnect(), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Generations, Delivery,
                         ::testing::Values(GenCase{"V5", "T1", WorkedV5Transfer, "127.0.7.4"},
                                           GenCase{"V6", "trt8", WorkedV6Frame, "127.0.7.5"}),
                         [](const ::testing::TestParamInfo<GenCase>& info) { return info.param.name; });
// clang-format on

// Runs the test in a fresh working folder, since the plugin reads
// ".//LEDTypeConfig.xml" relative to it.
class InTempFolder : public ::testing::Test {
protected:
    // The plugin member is constructed before this runs, so the library is loaded from the
    // original working folder; Init is then called inside the new one.
    void SetUp() override {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        saved = buf;
        // Has to be a writable array, because mkdtemp replaces the X characters in place with the
        // name it chose.
        char tmpl[] = "/tmp/ledtype-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder = tmpl;
        ASSERT_EQ(chdir(folder.c_str()), 0);
        ASSERT_TRUE(plugin.Loaded()) << plugin.Error();
        ASSERT_EQ(plugin.Table()->Init(), 0);
    }
    // The order matters: rmdir removes only an empty folder, so the file goes first. The result of
    // unlink is ignored because one of the tests never creates the file.
    void TearDown() override {
        EXPECT_EQ(plugin.Table()->Uninit(), 0);
        unlink((folder + "/LEDTypeConfig.xml").c_str());
        EXPECT_EQ(chdir(saved.c_str()), 0);
        rmdir(folder.c_str());
    }
    std::string saved, folder;
    host::PluginLibrary plugin{PLUGIN_LIBRARY_PATH};
};

TEST_F(InTempFolder, LocalFileSwitchesTheDeviceButNotADocumentAlreadyQueued) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the plugin can look for it.
    std::ofstream("LEDTypeConfig.xml") << "<?xml version=\"1.0\"?>\n<Config><ProtoType>trt8</ProtoType></Config>\n";
    screen::StandinScreen s("127.0.7.61");
    ASSERT_TRUE(s.Start()) << s.LastError();
    host::HostedDevice dev(plugin);
    host::LogCapture log;
    EXPECT_EQ(dev.SetRemoteConfig(Document("T1", {LineJson("AB")})), 0);  // queued as a V5 screen's
    EXPECT_EQ(dev.SetRemoteConfig("{ not json"), -1);                     // the file now says V6
    EXPECT_TRUE(log.Contains("] [0x0190003e] - ParseConfigXml fail! ConfigXml = [ { not json ]"));
    // Proves that the rejected document made the device read the file and take up trt8. Without
    // this check, the V5 frame below could merely mean that no switch had happened.
    EXPECT_TRUE(log.Contains("Get m_strProtoType data is[trt8]"));
    ASSERT_EQ(dev.Connect(UrlFor("127.0.7.61")), 0);
    ASSERT_TRUE(s.WaitForFrames(1, seconds(10)));
    // The queued document goes out as it was accepted: its show codes are
    // V5's, and so is its frame.
    EXPECT_EQ(s.Frames()[0].raw, WorkedV5Transfer("AB"));
    EXPECT_EQ(dev.DisConnect(), 0);
}

TEST_F(InTempFolder, WithoutTheFileARejectedDocumentKeepsTheGeneration) {
    screen::StandinScreen s("127.0.7.62");
    ASSERT_TRUE(s.Start()) << s.LastError();
    host::HostedDevice dev(plugin);
    EXPECT_EQ(dev.SetRemoteConfig(Document("trt8", {LineJson("AB")})), 0);
    // Well-formed JSON, but an array at the top level, which is refused with -1 just like
    // malformed text.
    EXPECT_EQ(dev.SetRemoteConfig("[]"), -1);
    ASSERT_EQ(dev.Connect(UrlFor("127.0.7.62")), 0);
    ASSERT_TRUE(s.WaitForFrames(1, seconds(10)));
    EXPECT_EQ(s.Frames()[0].raw, WorkedV6Frame("AB"));
    EXPECT_EQ(dev.DisConnect(), 0);
}

TEST(DeliveryWithHanzi, TextArrivesInGb2312) {
    host::PluginLibrary plugin{PLUGIN_LIBRARY_PATH};
    ASSERT_TRUE(plugin.Loaded()) << plugin.Error();
    ASSERT_EQ(plugin.Table()->Init(), 0);
    {
        // The enclosing block destroys the device and the screen before Uninit is called, since
        // this test has no fixture whose TearDown would run after the body.
        screen::StandinScreen s("127.0.7.63");
        ASSERT_TRUE(s.Start()) << s.LastError();
        host::HostedDevice dev(plugin);
        EXPECT_EQ(dev.SetRemoteConfig(Document("trt8", {LineJson("\xe4\xb8\xad\xe6\x96\x87")})), 0);  // 中文
        ASSERT_EQ(dev.Connect(UrlFor("127.0.7.63")), 0);
        ASSERT_TRUE(s.WaitForFrames(1, seconds(10)));
        screen::ReceivedFrame f = s.Frames()[0];
        ASSERT_TRUE(f.decoded.ok) << f.decoded.error;
        ASSERT_EQ(f.decoded.frame.program.sections.size(), 1u);
        // Each character shrinks from three UTF-8 bytes to two: E4 B8 AD becomes D6 D0, and E6 96
        // 87 becomes CE C4.
        EXPECT_EQ(f.decoded.frame.program.sections[0].text, "\xD6\xD0\xCE\xC4");
        EXPECT_EQ(dev.DisConnect(), 0);
    }
    EXPECT_EQ(plugin.Table()->Uninit(), 0);
}

}  // namespace
