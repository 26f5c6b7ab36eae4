// ledctl preview: the same picture and animation as ledscreen-sim draws for
// the same document sent by ledctl show; a refused document draws nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "run_command.h"

namespace {

// Builds two-line documents, has ledscreen-sim draw what ledctl show sends it, has ledctl preview
// draw the same file, and wants the same frame report and identical PNG and GIF bytes. A strip of
// text is 128x16 and goes unescaped into the JSON; strips are then wrapped into a 128x32 document.
// The emulator is started before show, and its files are read only after it has finished. The
// other tests cover input that is not JSON and a picture path that cannot be written.
std::string Line(const std::string& text, int y, int showMode, const char* colour) {
    return "{\"triggerShow\":{\"tagTexts\":[{\"column\":1,\"tagText\":\"" + text +
           "\"}],"
           "\"fontConfig\":{\"color\":" +
           colour +
           ",\"size\":16},"
           "\"showConfig\":{\"showMode\":" +
           std::to_string(showMode) +
           ",\"horAlign\":1},"
           "\"textArea\":{\"x\":0,\"y\":" +
           std::to_string(y) + ",\"regionWidth\":128,\"regionHeight\":16}}}";
}

// lines goes between the brackets of contents as it stands, so the caller puts the commas between
// strips.
std::string Document(const char* type, const std::string& lines) {
    return "{\"params\":{\"width\":128,\"height\":32,\"treatyTypeId\":\"" + std::string(type) +
           "\",\"showConfig\":{\"showMode\":1,\"horAlign\":0},\"contents\":[" + lines + "]}}";
}

const char kRed[] = "{\"red\":255,\"green\":0,\"blue\":0}";
const char kGreen[] = "{\"red\":0,\"green\":255,\"blue\":0}";

// A file that cannot be opened gives an empty string, not an error.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

struct PreviewCase {
    // Also ends the generated test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::string document;
    const char* screen;             // the emulator's address for the comparison
    std::vector<std::string> size;  // --size for both, or none
};

// googletest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const PreviewCase& c, std::ostream* os) { *os << c.name; }

class Preview : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(Preview, SameAsTheEmulatorShows) {
    const PreviewCase& c = GetParam();
    // mkdtemp writes the folder's real name over the X's, so this must be a writable array.
    char dir[] = "/tmp/preview-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string d(dir);
    std::ofstream(d + "/doc.json", std::ios::binary) << c.document;

    std::vector<std::string> simArgs = {"--once", "--bind", c.screen, "--png", d + "/sim.png", "--gif", d + "/sim.gif"};
    simArgs.insert(simArgs.end(), c.size.begin(), c.size.end());
    tooltest::RunningCommand sim(tooltest::CommandLine(SIM_PATH, simArgs));
    ASSERT_TRUE(sim.Started());
    // show waits for the word on the send, and the emulator may still be starting: try again briefly.
    tooltest::CommandResult shown;
    // 50 tries with 50 ms after each failure allow 2.5 s of pauses, besides the runs of show. The
    // last result is kept and judged only after the emulator's own output has been collected.
    for (int i = 0; i < 50; ++i) {
        shown = tooltest::Run(LEDCTL_PATH, {"show", "--target", c.screen, d + "/doc.json"});
        if (shown.status == 0) break;
        usleep(50 * 1000);
    }
    std::string simOutput;
    EXPECT_EQ(sim.Finish(simOutput), 0) << simOutput;
    ASSERT_EQ(shown.status, 0) << shown.output;

    std::vector<std::string> previewArgs = {"preview",          d + "/doc.json", "--png",
                                            d + "/preview.png", "--gif",         d + "/preview.gif"};
    previewArgs.insert(previewArgs.end(), c.size.begin(), c.size.end());
    const tooltest::CommandResult preview = tooltest::Run(LEDCTL_PATH, previewArgs);
    EXPECT_EQ(preview.status, 0) << preview.output;
    EXPECT_NE(preview.output.find("picture: " + d + "/preview.png"), std::string::npos) << preview.output;
    // The frame's report is the emulator's, word for word after its first line.
    const std::string simFrame = simOutput.substr(simOutput.find("frame 1:"));
    // Without a "frame 1:" in the output, find gives npos and substr throws, which fails the test
    // here.
    const std::string previewFrame = preview.output.substr(preview.output.find("frame 1:"));
    // The comparison stops before "  picture:", since the path that follows differs between the
    // two programs.
    EXPECT_EQ(previewFrame.substr(0, previewFrame.find("  picture:")), simFrame.substr(0, simFrame.find("  picture:")));

    const std::string png = Slurp(d + "/preview.png");
    // Two unreadable files would compare equal as empty strings, so the picture must have content
    // first.
    EXPECT_FALSE(png.empty());
    // Compared inside EXPECT_TRUE so that a difference does not print binary data, as EXPECT_EQ
    // would.
    EXPECT_TRUE(png == Slurp(d + "/sim.png")) << "the PNGs differ";
    EXPECT_TRUE(Slurp(d + "/preview.gif") == Slurp(d + "/sim.gif")) << "the GIFs differ";
    // rmdir removes only an empty folder, so the files go first.
    for (const char* f : {"doc.json", "sim.png", "sim.gif", "preview.png", "preview.gif"})
        remove((d + "/" + f).c_str());
    rmdir(dir);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, Preview,
    ::testing::Values(PreviewCase{"V6ScrollingAndStatic",
                                  Document("trt8", Line("Welcome", 0, 14, kRed) + "," + Line("AB", 16, 1, kGreen)),
                                  "127.0.17.1",
                                  {}},
                      PreviewCase{"V5FlashWithItsSize",
                                  Document("T1", Line("Platform 2", 0, 6, kGreen) + "," + Line("UP", 16, 15, kRed)),
                                  "127.0.17.2",
                                  {"--size", "128x32"}}),
    [](const ::testing::TestParamInfo<PreviewCase>& i) { return std::string(i.param.name); });
// clang-format on

TEST(PreviewRefused, NotJsonDrawsNothing) {
    char dir[] = "/tmp/preview-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string d(dir);
    std::ofstream(d + "/bad.json", std::ios::binary) << "{\"params\": not json";
    const tooltest::CommandResult r = tooltest::Run(LEDCTL_PATH, {"preview", d + "/bad.json", "--png", d + "/p.png"});
    EXPECT_EQ(r.status, 5) << r.output;
    // Said as show says it, with where the check finds the mistake.
    EXPECT_NE(r.output.find("bad.json -> 127."), std::string::npos) << r.output;
    // Column 12 is the n of "not": the brace is column 1, "params" with its quotes 2 to 9, the
    // colon 10 and the space 11.
    EXPECT_NE(r.output.find(": refused (SetRemoteConfig returned -1, code 0x04335385): line 1 column 12: not JSON"),
              std::string::npos)
        << r.output;
    EXPECT_NE(access((d + "/p.png").c_str(), F_OK), 0) << "no picture for a refused document";
    remove((d + "/bad.json").c_str());
    rmdir(dir);
}

// A picture that cannot be written is said on standard error, the frame's report on standard output.
TEST(PreviewRefused, PictureNotWrittenIsAnError) {
    char dir[] = "/tmp/preview-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string d(dir);
    std::ofstream(d + "/doc.json", std::ios::binary) << Document("trt8", Line("AB", 0, 1, kRed));
    // RunSplit keeps the two streams apart, which this test needs to tell where each message went.
    const tooltest::SplitResult r =
        tooltest::RunSplit(LEDCTL_PATH, {"preview", d + "/doc.json", "--png", d + "/no/such/folder/p.png"});
    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_NE(r.out.find("\nframe 1: V6, "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("not written"), std::string::npos) << r.out;
    // rfind from position 0 can match only at the start, so the message must be the first thing on
    // standard error.
    EXPECT_EQ(r.err.rfind("ledctl: picture not written: ", 0), 0u) << r.err;
    remove((d + "/doc.json").c_str());
    rmdir(dir);
}

}  // namespace
