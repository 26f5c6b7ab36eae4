// Every way a document is refused reaches the host as -1 with the parser's
// code in the log, leaves nothing queued and changes nothing of the device:
// documents that break the rules of the document, and documents whose lines
// no sender could ever lay out.
#include <gtest/gtest.h>

#include "documents.h"
#include "hosted_device.h"
#include "plugin_fixture.h"
#include "log_capture.h"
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
        {"a lone 0x80 byte cuts the text",
         Document("T1", {LineJson("A\x80"
                                  "B")}),
         "[errorcode=0x04335385]"},
    };
}

TEST(DocumentRejections, EachIsRefusedAndNothingIsSent) {
    host::PluginLibrary plugin{PLUGIN_LIBRARY_PATH};
    ASSERT_TRUE(plugin.Loaded()) << plugin.Error();
    ASSERT_EQ(plugin.Table()->Init(), 0);
    {
        screen::StandinScreen s("127.0.7.80");
        ASSERT_TRUE(s.Start()) << s.LastError();
        host::HostedDevice dev(plugin);
        for (const Rejection& r : Rejections()) {
            host::LogCapture log;
            EXPECT_EQ(dev.SetRemoteConfig(r.document), -1) << r.what;
            bool parserLine = false;
            for (const host::LogLine& l : log.Matching(r.code))
                parserLine = parserLine || l.text.rfind("[ParseConfig:", 0) == 0;
            EXPECT_TRUE(parserLine) << r.what;
            EXPECT_TRUE(log.Contains("ParseConfigXml fail!")) << r.what;
        }
        // A valid document after all of them is the only thing the screen gets.
        EXPECT_EQ(dev.SetRemoteConfig(Document("T1", {LineJson("OK")})), 0);
        ASSERT_EQ(dev.Connect("CONNECT=TCP/IP;Target=127.0.7.80;Port=10000;"), 0);
        ASSERT_TRUE(s.WaitForFrames(1, std::chrono::seconds(10)));
        EXPECT_EQ(dev.DisConnect(), 0);
        ASSERT_EQ(s.Frames().size(), 1u);
        EXPECT_EQ(s.Frames()[0].raw, WorkedV5Transfer("OK"));
    }
    EXPECT_EQ(plugin.Table()->Uninit(), 0);
}

// One line "text" in column 1, static, with its own font size and area.
std::string SizedLine(const std::string& text, int size, int x, int y, int w, int h) {
    return "{\"triggerShow\":{\"tagTexts\":[{\"column\":1,\"tagText\":\"" + text +
           "\"}],\"fontConfig\":{\"size\":" + std::to_string(size) +
           "},\"showConfig\":{\"showMode\":1},\"textArea\":{\"x\":" + std::to_string(x) +
           ",\"y\":" + std::to_string(y) + ",\"regionWidth\":" + std::to_string(w) +
           ",\"regionHeight\":" + std::to_string(h) + "}}}";
}

struct Unsendable {
    const char* what;
    std::vector<std::string> lines;  // on a 64 x 16 screen
    const char* func;                // the layout step that refuses
    std::string reason;              // its line, after "[WARN] Device[ADDR] "
};

std::vector<Unsendable> UnsendableDocuments() {
    const std::string noSize =
        "{\"triggerShow\":{\"tagTexts\":[{\"column\":1,\"tagText\":\"AB\"}],"
        "\"textArea\":{\"x\":0,\"y\":0,\"regionWidth\":64,\"regionHeight\":16}}}";
    const std::string noText =
        "{\"triggerShow\":{\"fontConfig\":{\"size\":16},"
        "\"textArea\":{\"x\":0,\"y\":0,\"regionWidth\":64,\"regionHeight\":16}}}";
    return {
        {"font size 1", {SizedLine("AB", 1, 0, 0, 64, 16)}, "CalcXYPoint", "param is err. iFontSize[1] < 2"},
        {"no font size", {noSize}, "CalcXYPoint", "param is err. iFontSize[0] < 2"},
        {"area narrower than the font",
         {SizedLine("AB", 16, 0, 0, 13, 16)},
         "CalcXYPoint",
         "param is err. stArea.iLength[13] < iFontSize[16]"},
        {"area lower than the font",
         {SizedLine("AB", 16, 0, 0, 64, 13)},
         "CalcXYPoint",
         "param is err. stArea.iHeight[13] < iFontSize[16]"},
        {"area starts at the right edge",
         {SizedLine("AB", 16, 64, 0, 16, 16)},
         "CalcXYPoint",
         "param is err. end[63,15] before begin[64,0]"},
        {"area starts above the screen",
         {SizedLine("AB", 16, 0, -1, 64, 16)},
         "CalcXYPoint",
         "param is err. begin[0,-1] off the screen"},
        {"a row of 0 bytes",
         {SizedLine("A\\nB", 32, 56, 0, 30, 32)},
         "FillSpacesAndWrap",
         "param is err. iAreaWidth[8] holds no byte of iSize[16]"},
        {"a line without text beside one with text",
         {LineJson("AB"), noText},
         "FillSpacesAndWrap",
         "show content is empty."},
        {"the second line fails",
         {LineJson("AB"), SizedLine("CD", 16, 0, 0, 64, 13)},
         "CalcXYPoint",
         "param is err. stArea.iHeight[13] < iFontSize[16]"},
    };
}

// A hosted plugin whose device sends to one stand-in screen.
class RefusalsOnAScreen : public InitialisedPlugin<> {
protected:
    // Connects the device to the screen (if it is not yet), waits for one
    // frame, disconnects, and gives the only frame the screen got.
    static screen::ReceivedFrame OnlyFrame(host::HostedDevice& dev, screen::StandinScreen& s) {
        dev.Connect("CONNECT=TCP/IP;Target=" + s.Address() + ";Port=10000;");
        EXPECT_TRUE(s.WaitForFrames(1, std::chrono::seconds(10)));
        EXPECT_EQ(dev.DisConnect(), 0);
        const std::vector<screen::ReceivedFrame> frames = s.Frames();
        EXPECT_EQ(frames.size(), 1u);
        if (frames.empty()) return screen::ReceivedFrame();
        EXPECT_TRUE(frames[0].decoded.ok) << frames[0].decoded.error;
        return frames[0];
    }
};

// A document no sender could lay out is refused at intake like any other:
// the layout's reason once, then the parser's code A, the local file and the
// intake's line; no sender runs, and nothing reaches the screen.
TEST_F(RefusalsOnAScreen, NeverSendableDocumentsAreRefused) {
    const char* ip = "127.0.41.2";
    screen::StandinScreen s(ip);
    ASSERT_TRUE(s.Start()) << s.LastError();
    host::HostedDevice dev(plugin);
    ASSERT_EQ(dev.Connect("CONNECT=TCP/IP;Target=127.0.41.2;Port=10000;"), 0);
    for (const Unsendable& u : UnsendableDocuments()) {
        for (const char* proto : {"T1", "trt8"}) {
            SCOPED_TRACE(std::string(u.what) + ", " + proto);
            host::LogCapture log;
            EXPECT_EQ(dev.SetRemoteConfig(Document(proto, u.lines)), -1);

            const std::string reason = "] - [WARN] Device[" + std::string(ip) + "] " + u.reason;
            const std::vector<host::LogLine> reasons = log.Matching(reason);
            ASSERT_EQ(reasons.size(), 1u);
            EXPECT_EQ(reasons[0].text.rfind("[" + std::string(u.func) + ":", 0), 0u) << reasons[0].text;
            const long at = log.IndexOf(reason);
            const long code = log.IndexOf("[errorcode=0x04335385] ", static_cast<size_t>(at));
            const long local = log.IndexOf("[LoadLocalXmlInfo:", static_cast<size_t>(code < 0 ? 0 : code));
            const long fail = log.IndexOf("ParseConfigXml fail!", static_cast<size_t>(local < 0 ? 0 : local));
            EXPECT_GT(code, at);
            EXPECT_EQ(log.Lines()[static_cast<size_t>(code)].text.rfind("[ParseConfig:", 0), 0u);
            EXPECT_GT(local, code);
            EXPECT_GT(fail, local);
            for (const char* quiet : {"After Calc", "GetverAlign begin", "send content.", "start V", "npos:["}) {
                EXPECT_FALSE(log.Contains(quiet)) << quiet;
            }
            EXPECT_EQ(log.Count("param is err.") - log.Count("param is err. "), 0u) << "no sender's line";
        }
    }
    // A valid document after all of them is the only thing the screen gets.
    EXPECT_EQ(dev.SetRemoteConfig(Document("T1", {LineJson("OK")})), 0);
    EXPECT_EQ(OnlyFrame(dev, s).raw, WorkedV5Transfer("OK"));
}

// The check runs the sender's own line loop, so a line that the V5 sender
// never reaches (its sections' room ran out before it) does not refuse a V5
// document; the V6 sender lays out every line, so the same lines are refused.
TEST_F(RefusalsOnAScreen, LinesPastTheV5RoomAreNotLaidOut) {
    screen::StandinScreen s("127.0.41.4");
    ASSERT_TRUE(s.Start()) << s.LastError();
    host::HostedDevice dev(plugin);
    std::vector<std::string> lines;
    for (int i = 0; i < 19; ++i) lines.push_back(LineJson(std::string(1, static_cast<char>('a' + i))));
    lines.push_back(SizedLine("T", 0, 0, 0, 64, 16));  // the 20th: no font size

    EXPECT_EQ(dev.SetRemoteConfig(Document("trt8", lines)), -1);
    EXPECT_EQ(dev.SetRemoteConfig(Document("T1", lines)), 0);
    const screen::ReceivedFrame f = OnlyFrame(dev, s);
    EXPECT_EQ(f.decoded.frame.generation, screen::Generation::V5);
    EXPECT_EQ(f.decoded.frame.program.announcedSections, 20);
    EXPECT_EQ(f.decoded.frame.program.sections.size(), 18u) << "the 19th is dropped, the 20th never reached";
}

// A refused document leaves the device as the accepted one before it set it:
// the queued document still goes out in its own generation and screen size.
TEST_F(RefusalsOnAScreen, RefusedDocumentLeavesTheQueuedOneAsItWas) {
    screen::StandinScreen s("127.0.41.3");
    ASSERT_TRUE(s.Start()) << s.LastError();
    host::HostedDevice dev(plugin);
    ASSERT_EQ(dev.SetRemoteConfig(Document("trt8", {LineJson("AB")}, 128, 32)), 0);
    // "T1" and another size, refused for a key after them, and for a line that cannot be laid out.
    EXPECT_EQ(dev.SetRemoteConfig("{\"params\":{\"width\":64,\"height\":16,\"treatyTypeId\":\"T1\",\"contents\":5}}"),
              -1);
    EXPECT_EQ(dev.SetRemoteConfig(Document("T1", {SizedLine("AB", 0, 0, 0, 64, 16)})), -1);
    const screen::ReceivedFrame f = OnlyFrame(dev, s);
    EXPECT_EQ(f.decoded.frame.generation, screen::Generation::V6);
    ASSERT_TRUE(f.decoded.frame.hasParameters);
    EXPECT_EQ(f.decoded.frame.parameters.width, 128);
    EXPECT_EQ(f.decoded.frame.parameters.height, 32);
}

TEST(DocumentRejections, NullDocument) {
    host::PluginLibrary plugin{PLUGIN_LIBRARY_PATH};
    ASSERT_TRUE(plugin.Loaded()) << plugin.Error();
    ASSERT_EQ(plugin.Table()->Init(), 0);
    {
        host::HostedDevice dev(plugin);
        host::LogCapture log;
        char id[] = "";
        EXPECT_EQ(dev.config->SetRemoteConfig(dev.handle, id, nullptr, 0), DEV_ERR_PARAM_FORMAT);
        EXPECT_TRUE(log.Contains("[errorcode=0x82000007] Plugin: param's format is wrong, xml:null"));
    }
    EXPECT_EQ(plugin.Table()->Uninit(), 0);
}

}  // namespace
