// Every way a document is refused reaches the host as -1 with the parser's
// code in the log, and leaves nothing queued.
#include <gtest/gtest.h>

#include "documents.h"
#include "log_capture.h"
#include "plugin_host.h"
#include "standin_screen.h"

namespace {

struct Rejection {
    const char* what;
    std::string document;
    const char* code;
};

std::vector<Rejection> Rejections() {
    const std::string line = LineJson("AB");
    return {
        {"empty text", "", "[errorcode=0x04335385]"},
        {"not JSON", "{\"params\":", "[errorcode=0x04335385]"},
        {"root not an object", "[1,2]", "[errorcode=0x04335017]"},
        {"no params", "{\"x\":1}", "[errorcode=0x04335017]"},
        {"width not an integer", "{\"params\":{\"width\":64.5,\"height\":16,\"treatyTypeId\":\"T1\",\"contents\":[]}}",
         "[errorcode=0x04335385]"},
        {"no height", "{\"params\":{\"width\":64,\"treatyTypeId\":\"T1\",\"contents\":[]}}", "[errorcode=0x04335385]"},
        {"protocol type a number", "{\"params\":{\"width\":64,\"height\":16,\"treatyTypeId\":8,\"contents\":[]}}",
         "[errorcode=0x04335017]"},
        {"no contents", "{\"params\":{\"width\":64,\"height\":16,\"treatyTypeId\":\"T1\"}}", "[errorcode=0x04335017]"},
        {"tag column a string",
         Document("T1", {"{\"triggerShow\":{\"tagTexts\":[{\"column\":\"1\",\"tagText\":\"A\"}]}}"}),
         "[errorcode=0x04335385]"},
        {"tag text missing", Document("T1", {"{\"triggerShow\":{\"tagTexts\":[{\"column\":1}]}}"}),
         "[errorcode=0x04335017]"},
        {"custom column missing", Document("T1", {"{\"triggerShow\":{\"customTexts\":[{\"customText\":\"A\"}]}}"}),
         "[errorcode=0x04335385]"},
        {"custom text a number",
         Document("T1", {"{\"triggerShow\":{\"customTexts\":[{\"column\":1,\"customText\":5}]}}"}),
         "[errorcode=0x04335017]"},
        {"euro sign cuts the text", Document("T1", {LineJson("\xe2\x82\xac")}), "[errorcode=0x04335385]"},
    };
}

TEST(DocumentRejections, EachIsRefusedAndNothingIsSent) {
    PluginHost host;
    ASSERT_TRUE(host.Loaded()) << host.Error();
    ASSERT_EQ(host.Table()->Init(), 0);
    {
        screen::StandinScreen s("127.0.7.80");
        ASSERT_TRUE(s.Start()) << s.LastError();
        HostedDevice dev(host);
        for (const Rejection& r : Rejections()) {
            LogCapture log;
            EXPECT_EQ(dev.SetConfig(r.document), -1) << r.what;
            bool parserLine = false;
            for (const LogLine& l : log.Matching(r.code)) parserLine = parserLine || l.text.rfind("[ParseConfig:", 0) == 0;
            EXPECT_TRUE(parserLine) << r.what;
            EXPECT_TRUE(log.Contains("ParseConfigXml fail!")) << r.what;
        }
        // A valid document after all of them is the only thing the screen gets.
        EXPECT_EQ(dev.SetConfig(Document("T1", {LineJson("OK")})), 0);
        ASSERT_EQ(dev.Connect("CONNECT=TCP/IP;Target=127.0.7.80;Port=10000;"), 0);
        ASSERT_TRUE(s.WaitForFrames(1, std::chrono::seconds(10)));
        EXPECT_EQ(dev.DisConnect(), 0);
        ASSERT_EQ(s.Frames().size(), 1u);
        EXPECT_EQ(s.Frames()[0].raw, WorkedV5Transfer("OK"));
    }
    EXPECT_EQ(host.Table()->Uninit(), 0);
}

TEST(DocumentRejections, NullDocument) {
    PluginHost host;
    ASSERT_TRUE(host.Loaded()) << host.Error();
    ASSERT_EQ(host.Table()->Init(), 0);
    {
        HostedDevice dev(host);
        LogCapture log;
        char id[] = "";
        EXPECT_EQ(dev.config->SetRemoteConfig(dev.handle, id, nullptr, 0), DEV_ERR_PARAM_FORMAT);
        EXPECT_TRUE(log.Contains("[errorcode=0x82000007] Plugin: param's format is wrong, xml:null"));
    }
    EXPECT_EQ(host.Table()->Uninit(), 0);
}

}  // namespace
