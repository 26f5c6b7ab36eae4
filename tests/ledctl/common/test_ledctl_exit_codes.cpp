// ledctl as a user runs it: its messages and exit codes for bad arguments, a
// plugin that does not load, unreadable files, refused documents and
// unreachable screens, with stand-in screens on loopback addresses; and
// check's verdict, which sends nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ledctl_fixtures.h"
#include "run_command.h"
#include "standin_screen.h"

namespace {

using tooltest::Document;

// The cases spell these file names again inside their "{dir}/..." arguments and expected messages,
// while input takes the bare constant and has the folder added by the test. A renamed document has
// to change in both places.
const char kGood[] = "good.json";
const char kBad[] = "bad.json";
const char kNoText[] = "notext.json";
const char kTooNarrow[] = "narrow.json";

// Each document leads to a different outcome: good.json is shown, bad.json fails as JSON,
// notext.json is accepted with nothing to send, and narrow.json parses but cannot be laid out. The
// expected messages quote positions in these texts, so an edit here, or to what Document writes
// around the text, can move a column that the cases check.
void WriteDocuments(const tooltest::TempFolder& dir) {
    dir.Write(kGood, Document("\xE4\xB8\xAD\xE6\x96\x87"));  // 中文 in UTF-8
    dir.Write(kBad, "{\"params\": not json");
    dir.Write(kNoText, Document(""));
    // One below the 14 that the expected message names as the least for font size 16, so the
    // refusal is tested right at the limit.
    dir.Write(kTooNarrow, Document("AB", 13));
}

// The cases fill the members by position, so a new member belongs at the end with a default, as
// input and absent have, or the existing rows have to change too.
struct CtlCase {
    const char* name;
    std::vector<std::string> args;  // "{dir}/" stands for the documents' folder
    const char* screen;             // address of a stand-in screen, or nullptr
    // The cases pin down 0 for success, 2 for bad arguments, 3 for a plugin that does not load, 4
    // for a path that cannot be read or watched, 5 for a refused document and 6 for a screen not
    // reached. In a mixed run 5 wins over documents that were shown, and 6 wins over 5.
    int exitStatus;
    // Substrings of the output, each looked for on its own, so their order is not checked. An
    // entry that contains a line break also requires those lines to follow each other.
    std::vector<std::string> printed;
    size_t frames;                         // frames the screen must have received
    const char* input = nullptr;           // a document of the folder for standard input
    std::vector<std::string> absent = {};  // what must not be printed
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const CtlCase& c, std::ostream* os) { *os << c.name; }

// Empty because the test body sets up the folder, the documents and the screen anew for each case,
// so no case depends on what another left behind.
class LedctlExit : public ::testing::TestWithParam<CtlCase> {};

TEST_P(LedctlExit, StatusAndMessage) {
    const CtlCase& c = GetParam();
    const tooltest::TempFolder folder;
    // With an empty path "{dir}/good.json" would turn into "/good.json" at the root of the file
    // system, so the test stops here.
    ASSERT_FALSE(folder.Path().empty());
    WriteDocuments(folder);
    const std::string& dir = folder.Path();
    std::vector<std::string> args;
    // Taken by value because the argument is rewritten below, while the test parameter it comes
    // from is const.
    for (std::string a : c.args) {
        // Only a leading "{dir}/" is replaced. The five characters of "{dir}" go and the slash
        // stays, so "{dir}/good.json" becomes the folder's path plus "/good.json", and "{dir}/."
        // names the folder itself, which is how a directory is passed as a document.
        if (a.rfind("{dir}/", 0) == 0) a = dir + a.substr(5);
        args.push_back(a);
    }
    // Declared outside the block below so that the screen lives through the command and the frame
    // checks. It stays null for a case without a screen.
    std::unique_ptr<screen::StandinScreen> screen;
    // The screen has to be started before ledctl runs, or the connection would find nothing there.
    // Cases that want an unreachable screen leave it out or, like StatusUnreachable, start it and
    // ask for port 10001 instead of the default 10000.
    if (c.screen != nullptr) {
        screen.reset(new screen::StandinScreen(c.screen));
        ASSERT_TRUE(screen->Start()) << screen->LastError();
    }

    tooltest::CommandResult r;
    // Redirecting standard input takes a shell command line, so this branch builds one and quotes
    // the document's path, while the other hands over the arguments as a list.
    if (c.input != nullptr) {
        tooltest::RunningCommand cmd(tooltest::CommandLine(LEDCTL_PATH, args) + " < " +
                                     tooltest::ShellQuote(dir + "/" + c.input));
        // Finish returns the exit status and fills in the output, so the checks below work the
        // same for both ways of running.
        r.status = cmd.Finish(r.output);
    } else {
        r = tooltest::Run(LEDCTL_PATH, args);
    }
    // EXPECT rather than ASSERT, so that one run of a failing case reports a wrong status together
    // with each missing message.
    EXPECT_EQ(r.status, c.exitStatus) << r.output;
    for (const std::string& p : c.printed)
        EXPECT_NE(r.output.find(p), std::string::npos) << "missing: " << p << "\n" << r.output;
    // Used where extra output is the failure: NoCommand must not print the whole usage text, and
    // CheckConnectsNoDevice must show no trace of a connection even under --verbose.
    for (const std::string& p : c.absent)
        EXPECT_EQ(r.output.find(p), std::string::npos) << "printed: " << p << "\n" << r.output;
    if (screen) {
        // Expected frames get up to 3 s to arrive. With 0 expected there is nothing to wait for,
        // and the count is taken as it stands once ledctl has ended.
        if (c.frames > 0) {
            EXPECT_TRUE(screen->WaitForFrames(c.frames, std::chrono::seconds(3)));
        }
        // The exact number is compared after the wait so that a frame too many fails as well:
        // RefusedAmongShownIsFive sends good, bad and good again, and must leave exactly 2.
        const std::vector<screen::ReceivedFrame> frames = screen->Frames();
        EXPECT_EQ(frames.size(), c.frames);
        for (const screen::ReceivedFrame& f : frames) {
            // ASSERT here and on the section count, because the text check below indexes
            // sections[0], which a failed decoding or an empty program need not have.
            ASSERT_TRUE(f.decoded.ok) << f.decoded.error;
            ASSERT_EQ(f.decoded.frame.program.sections.size(), 1u);
            // These are the GBK bytes of 中文, which good.json holds in UTF-8, so this also checks
            // the conversion on the way to the screen. Each case that expects a frame sends
            // good.json; a case that shows another document would need its own expected text.
            EXPECT_EQ(f.decoded.frame.program.sections[0].text, "\xD6\xD0\xCE\xC4");
        }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, LedctlExit,
    ::testing::Values(
        CtlCase{"NoCommand", {}, nullptr, 2,
                {"ledctl: no command given\nTry 'ledctl --help' for more information.\n"}, 0, nullptr, {"Usage:"}},
        CtlCase{"UnknownCommand", {"paint"}, nullptr, 2, {"unknown command: paint"}, 0},
        CtlCase{"ShowWithoutTarget", {"show", "{dir}/good.json"}, nullptr, 2, {"--target ADDR is required"}, 0},
        CtlCase{"ShowWithoutDocuments", {"show", "--target", "127.0.9.20"}, nullptr, 2,
                {"show needs at least one document"}, 0},
        CtlCase{"TargetNotAnAddress", {"status", "--target", "screen-1"}, nullptr, 2,
                {"--target: not an IPv4 address in dotted form: screen-1"}, 0},
        CtlCase{"PortOutOfRange", {"status", "--target", "127.0.9.30", "--port", "70000"}, nullptr, 2,
                {"--port: not a port number from 1 to 65535: 70000"}, 0},
        CtlCase{"PluginDoesNotLoad", {"--plugin", "/nonexistent/libscreen.so", "version"}, nullptr, 3,
                {"ledctl: cannot load the plugin: /nonexistent/libscreen.so"}, 0},
        CtlCase{"Version", {"version"}, nullptr, 0, {"V1.0.0.0\n"}, 0},
        CtlCase{"Keys", {"keys"}, nullptr, 0,
                {"Device.IConnect\nDevice.IConfig\nDevice.IControl\nDevice.IStatus\nDevice.IManage\n"}, 0},
        CtlCase{"UnreadableFileSendsNothing", {"show", "--target", "127.0.9.21", "{dir}/good.json", "{dir}/missing.json"},
                "127.0.9.21", 4, {"ledctl: cannot read ", "missing.json: No such file or directory"}, 0},
        CtlCase{"DirectoryAsDocument", {"show", "--target", "127.0.16.20", "{dir}/good.json", "{dir}/."}, "127.0.16.20", 4,
                {"ledctl: cannot read ", ": not a regular file (a directory)"}, 0},
        CtlCase{"RefusedDocument", {"show", "--target", "127.0.9.22", "{dir}/bad.json"}, "127.0.9.22", 5,
                {"bad.json -> 127.0.9.22: refused (SetRemoteConfig returned -1, code 0x04335385): line 1 column 12: "
                 "not JSON: ",
                 "1 send: 1 refused\n"},
                0},
        CtlCase{"DocumentReachesTheScreen", {"show", "--target", "127.0.9.23", "{dir}/good.json"}, "127.0.9.23", 0,
                {"good.json -> 127.0.9.23: answered\n", "1 send: 1 shown\n"}, 1},
        CtlCase{"DocumentFromStandardInput", {"show", "--target", "127.0.16.21", "-"}, "127.0.16.21", 0,
                {"standard input -> 127.0.16.21: answered\n"}, 1, kGood},
        CtlCase{"DocumentWithoutText", {"show", "--target", "127.0.9.24", "{dir}/notext.json"}, "127.0.9.24", 0,
                {"notext.json -> 127.0.9.24: accepted; it carries no text, so nothing is sent"}, 0},
        CtlCase{"DocumentThatCannotBeLaidOut", {"show", "--target", "127.0.9.25", "{dir}/narrow.json"}, "127.0.9.25",
                5,
                {"narrow.json -> 127.0.9.25: refused (SetRemoteConfig returned -1, code 0x04335385): "
                 "params.contents[0].triggerShow.textArea.regionWidth, line 1 column 255: 13 is too narrow for font "
                 "size 16, which needs at least 14\n"},
                0},
        CtlCase{"ScreenUnreachable", {"show", "--target", "127.0.9.26", "{dir}/good.json"}, nullptr, 6,
                {"good.json -> 127.0.9.26: did not reach the screen (Connect[127.0.9.26:10000] fail.)"}, 0},
        CtlCase{"RefusedAmongShownIsFive",
                {"show", "--target", "127.0.9.27", "{dir}/good.json", "{dir}/bad.json", "{dir}/good.json"},
                "127.0.9.27", 5, {"bad.json -> 127.0.9.27: refused", "3 sends: 2 shown, 1 refused\n"}, 2},
        CtlCase{"UnreachableOutranksRefused",
                {"show", "--target", "127.0.16.22", "{dir}/bad.json", "{dir}/good.json"}, nullptr, 6,
                {"2 sends: 1 refused, 1 did not reach the screen\n"}, 0},
        CtlCase{"TargetGivenTwice", {"show", "--target", "127.0.16.23", "--target", "127.0.16.23", "{dir}/good.json"},
                nullptr, 2, {"ledctl: --target 127.0.16.23 given twice"}, 0},
        CtlCase{"StatusTakesOneTarget", {"status", "--target", "127.0.16.24", "--target", "127.0.16.25"}, nullptr, 2,
                {"ledctl: status takes one --target"}, 0},
        CtlCase{"WaitBelongsToShowAndWatch", {"check", "--wait", "3", "{dir}/good.json"}, nullptr, 2,
                {"ledctl: --wait belongs to show and watch"}, 0},
        CtlCase{"StandardInputOnce", {"check", "-", "-"}, nullptr, 2, {"ledctl: - (standard input) given more than once"},
                0},
        CtlCase{"WatchNeedsOneFolder", {"watch", "--target", "127.0.16.26"}, nullptr, 2,
                {"ledctl: watch needs one folder"}, 0},
        CtlCase{"PreviewTakesOneDocument", {"preview", "{dir}/good.json", "{dir}/notext.json"}, nullptr, 2,
                {"ledctl: preview takes one document"}, 0},
        CtlCase{"PictureOptionsBelongToPreview", {"show", "--target", "127.0.16.28", "--gif", "a.gif", "{dir}/good.json"},
                nullptr, 2, {"ledctl: --gif belongs to preview"}, 0},
        CtlCase{"MaxSizeNotASize", {"check", "--max-size", "1.5M", "{dir}/good.json"}, nullptr, 2,
                {"ledctl: --max-size: not a size from 1 to 1G (bytes, or a number with K, M or G): 1.5M\n"}, 0},
        CtlCase{"MaxSizeBelongsToTheDocumentCommands", {"status", "--target", "127.0.66.20", "--max-size", "1K"},
                nullptr, 2, {"ledctl: --max-size belongs to check, show, watch, preview and decode\n"}, 0},
        CtlCase{"PreviewSizeNotWxH", {"preview", "--size", "128", "{dir}/good.json"}, nullptr, 2,
                {"ledctl: --size: expected WIDTHxHEIGHT"}, 0},
        CtlCase{"WatchAFile", {"watch", "{dir}/good.json", "--target", "127.0.16.27"}, nullptr, 4,
                {"ledctl: cannot watch ", "good.json: Not a directory"}, 0},
        CtlCase{"CheckAccepts", {"check", "{dir}/good.json", "{dir}/notext.json"}, nullptr, 0,
                {"good.json: accepted\n", "notext.json: accepted; it carries no text, so nothing would be sent, "
                                           "1 warning\n"},
                0},
        CtlCase{"CheckStrictRefusesAWarning", {"check", "--strict", "{dir}/notext.json"}, nullptr, 5,
                {"notext.json: refused under --strict: 1 warning\n"}, 0},
        CtlCase{"CheckRefusesAtIntake", {"check", "{dir}/good.json", "{dir}/bad.json"}, nullptr, 5,
                {"good.json: accepted\n", "bad.json:1:12: error: not JSON: ",
                 "bad.json: refused by the plugin (SetRemoteConfig returned -1, code 0x04335385)\n"},
                0},
        CtlCase{"CheckRefusesWhatCannotBeLaidOut", {"check", "{dir}/narrow.json"}, nullptr, 5,
                {"narrow.json:1:255: error: params.contents[0].triggerShow.textArea.regionWidth: 13 is too narrow for "
                 "font size 16, which needs at least 14; the plugin refuses the document (code 0x04335385)\n",
                 "narrow.json: refused by the plugin (SetRemoteConfig returned -1, code 0x04335385)\n"},
                0},
        CtlCase{"CheckFromStandardInput", {"check", "-"}, nullptr, 0, {"standard input: accepted\n"}, 0, kGood},
        // The verdict is SetRemoteConfig's alone: no device is ever connected.
        CtlCase{"CheckConnectsNoDevice", {"--verbose", "check", "{dir}/good.json", "{dir}/narrow.json"}, nullptr, 5,
                {"SetRemoteConfig data is", "good.json: accepted\n", "narrow.json: refused by the plugin"}, 0, nullptr,
                {"Current connect url", "Connect["}},
        CtlCase{"CheckUnreadable", {"check", "{dir}/missing.json"}, nullptr, 4, {"missing.json: No such file"}, 0},
        CtlCase{"StatusReachable", {"status", "--target", "127.0.9.28"}, "127.0.9.28", 0,
                {"127.0.9.28:10000 reachable: {\"code\":\"0\",\"data\":{\"deviceTypeCode\":\"screen\"}}"}, 0},
        CtlCase{"StatusUnreachable", {"status", "--target", "127.0.9.29", "--port", "10001"}, "127.0.9.29", 6,
                {"127.0.9.29:10001 unreachable: {\"code\":\"0x0190004a\"}"}, 0}),
    [](const ::testing::TestParamInfo<CtlCase>& i) { return std::string(i.param.name); });
// clang-format on

}  // namespace
