// ledctl --json for every command that reports something: one object on
// standard output for version, keys, status and preview, one per file
// written for watch, parsed as a script parses them; the lines that are no
// result go to standard error.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "json_lines.h"
#include "ledctl_fixtures.h"
#include "run_command.h"
#include "standin_screen.h"

namespace {

// The one object a command wrote, and its status.
Json::Value OneObject(const std::vector<std::string>& args, int status) {
    // The two streams are kept apart because only standard output has to parse as JSON; standard
    // error serves as the message of a failed status check.
    const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, args);
    EXPECT_EQ(r.status, status) << r.err;
    const std::vector<Json::Value> objects = tooltest::JsonLines(r.out);
    EXPECT_EQ(objects.size(), 1u) << r.out;
    // A null value stands in when nothing was printed. Reading members of a const null Json::Value
    // gives null again, so the caller's comparisons fail normally instead of indexing an empty
    // vector.
    return objects.empty() ? Json::Value() : objects.front();
}

TEST(LedctlJson, VersionAndKeys) {
    const Json::Value version = OneObject({"version", "--json"}, 0);
    EXPECT_EQ(version["fileVersion"].asString(), "V1.0.0.0");
    // The version number is not written down in the test; the JSON member must agree with what
    // --version prints, which is "ledctl ", the number and a line break.
    const tooltest::SplitResult own = tooltest::RunSplit(LEDCTL_PATH, {"--version"});
    EXPECT_EQ("ledctl " + version["ledctlVersion"].asString() + "\n", own.out);

    const Json::Value keys = OneObject({"keys", "--json"}, 0);
    ASSERT_TRUE(keys["keys"].isArray());
    std::vector<std::string> listed;
    for (const Json::Value& k : keys["keys"]) listed.push_back(k.asString());
    // Comparing whole vectors checks the order of the keys as well as their names.
    EXPECT_EQ(listed, (std::vector<std::string>{"Device.IConnect", "Device.IConfig", "Device.IControl",
                                                "Device.IStatus", "Device.IManage"}));
}

// One screen serves both halves: the default port 10000 answers, and port 10001 on the same
// address does not. The second call also writes its options as --name=value and puts --json last,
// so both spellings and positions are covered.
TEST(LedctlJson, StatusWithThePluginsReplyParsed) {
    screen::StandinScreen screen("127.0.64.20");
    ASSERT_TRUE(screen.Start()) << screen.LastError();
    const Json::Value up = OneObject({"status", "--json", "--target", "127.0.64.20"}, 0);
    EXPECT_EQ(up["target"].asString(), "127.0.64.20");
    EXPECT_EQ(up["port"].asInt(), 10000);
    EXPECT_TRUE(up["reachable"].asBool());
    EXPECT_EQ(up["reply"]["code"].asString(), "0");
    EXPECT_EQ(up["reply"]["data"]["deviceTypeCode"].asString(), "screen");

    // An unreachable screen still yields one object, and exit status 6 goes with it, so a script
    // can read the plugin's code from reply as well as the status.
    const Json::Value down = OneObject({"status", "--target=127.0.64.20", "--port=10001", "--json"}, 6);
    EXPECT_EQ(down["port"].asInt(), 10001);
    EXPECT_FALSE(down["reachable"].asBool());
    EXPECT_EQ(down["reply"]["code"].asString(), "0x0190004a");
}

TEST(LedctlJson, PreviewSaysWhatWasDrawnAndWhereItWent) {
    const tooltest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string doc = folder.Write("doc.json", tooltest::Document("AB"));
    const std::string png = folder.Path() + "/p.png";
    // Runs the command directly instead of through OneObject, since the lines on standard error
    // are checked further down too.
    const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"preview", "--json", doc, "--png", png});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<Json::Value> objects = tooltest::JsonLines(r.out);
    ASSERT_EQ(objects.size(), 1u) << r.out;
    const Json::Value& v = objects.front();
    EXPECT_EQ(v["document"].asString(), doc);
    // Only the loopback prefix is checked, because the test names no target and preview picks the
    // address itself.
    EXPECT_EQ(v["target"].asString().rfind("127.", 0), 0u) << v["target"];
    EXPECT_EQ(v["send"]["outcome"].asString(), "answered");
    EXPECT_TRUE(v["frame"]["drawn"].asBool());
    EXPECT_EQ(v["frame"]["width"].asInt(), 64);
    EXPECT_EQ(v["frame"]["height"].asInt(), 16);
    ASSERT_EQ(v["frame"]["sections"].size(), 1u);
    EXPECT_EQ(v["frame"]["sections"][0]["colour"].asString(), "red");
    // One byte for each of the two letters of "AB".
    EXPECT_EQ(v["frame"]["sections"][0]["bytesShown"].asInt(), 2);
    EXPECT_EQ(v["frame"]["report"].asString().rfind("frame 1: V6, ", 0), 0u) << v["frame"]["report"];
    EXPECT_EQ(v["picture"].asString(), png);
    // Null because the command asked only for --png.
    EXPECT_TRUE(v["animation"].isNull());
    struct stat st;
    EXPECT_EQ(stat(png.c_str(), &st), 0) << "the picture is written";
    // The report's lines go to standard error.
    EXPECT_NE(r.err.find("preview: " + doc + " through the plugin"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("  picture: " + png), std::string::npos) << r.err;

    // The closing brace is missing, so the document is refused with status 5. The object is
    // written all the same, with frame and picture as nulls, so a script finds the same members
    // after a refusal.
    const Json::Value refused = OneObject({"preview", "--json", folder.Write("bad.json", "{\"params\": 1")}, 5);
    EXPECT_EQ(refused["send"]["outcome"].asString(), "refused");
    EXPECT_TRUE(refused["frame"].isNull());
    EXPECT_TRUE(refused["picture"].isNull());
}

// One object per file written, with its diagnostics and a send per screen.
TEST(LedctlJson, WatchWritesAnObjectPerFileWritten) {
    const tooltest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const char kScreen[] = "127.0.64.21", kOff[] = "127.0.64.22";
    screen::StandinScreen screen(kScreen);
    ASSERT_TRUE(screen.Start()) << screen.LastError();
    const std::string out = folder.Path() + "/out", err = folder.Path() + "/err";
    // exec replaces the shell with ledctl, so the SIGINT sent later reaches ledctl itself and
    // Finish returns its status. The paths and addresses go in as $0 to $5 and need no quoting of
    // their own, and the streams go to files that the test can read while the command is running.
    tooltest::SpawnedCommand watch(
        "/bin/sh", {"-c", "exec \"$0\" watch --json \"$1\" --target \"$2\" --target \"$3\" >\"$4\" 2>\"$5\"",
                    LEDCTL_PATH, folder.Path() + "/signs", kScreen, kOff, out, err});
    ASSERT_EQ(mkdir((folder.Path() + "/signs").c_str(), 0755), 0);
    ASSERT_TRUE(watch.Started());
    // A file that does not exist yet reads as an empty string, so polling may begin before the
    // shell has created it.
    const auto contents = [](const std::string& path) {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // Looks up to 200 times, 25 ms apart, which is about 5 s, then reads the file once more for
    // the result.
    const auto waitFor = [&](const std::string& path, const std::string& text) {
        for (int i = 0; i < 200 && contents(path).find(text) == std::string::npos; ++i) usleep(25 * 1000);
        return contents(path).find(text) != std::string::npos;
    };
    // The sign is written only after this line has appeared, so that the write falls within the
    // time ledctl is watching.
    ASSERT_TRUE(waitFor(err, "; Ctrl-C stops\n")) << contents(err);

    std::string edited = tooltest::Document("CD");
    // Both spellings are 10 characters long with their quotes, so nothing else in the document
    // moves. The changed case makes the key an unknown one, which is the single warning expected
    // below; the document is still sent.
    edited.replace(edited.find("\"horAlign\""), 10, "\"horalign\"");
    const std::string sign = folder.Write("signs/sign.json", edited);
    // The line break ends the object, so the whole result, sends included, is in the file before
    // the command is stopped.
    ASSERT_TRUE(waitFor(out, "\n")) << contents(err);
    watch.Signal(SIGINT);
    // Stopping by SIGINT counts as a normal end: the status is 0 even though one screen was not
    // reached.
    EXPECT_EQ(watch.Finish(), 0) << contents(err);

    const std::vector<Json::Value> events = tooltest::JsonLines(contents(out));
    ASSERT_EQ(events.size(), 1u) << contents(out);
    const Json::Value& e = events.front();
    EXPECT_EQ(e["document"].asString(), sign);
    EXPECT_TRUE(e["reason"].isNull());
    EXPECT_EQ(e["errors"].asInt(), 0);
    EXPECT_EQ(e["warnings"].asInt(), 1);
    ASSERT_EQ(e["diagnostics"].size(), 1u);
    EXPECT_EQ(e["diagnostics"][0]["path"].asString(), "params.showConfig.horalign");
    ASSERT_EQ(e["sends"].size(), 2u);
    EXPECT_EQ(e["sends"][0]["target"].asString(), kScreen) << "in the order of the targets";
    EXPECT_EQ(e["sends"][0]["outcome"].asString(), "answered");
    EXPECT_EQ(e["sends"][1]["target"].asString(), kOff);
    EXPECT_EQ(e["sends"][1]["outcome"].asString(), "not reached");
    // Read after Finish, when ledctl has ended and its standard error is complete.
    EXPECT_NE(contents(err).find("stopped watching "), std::string::npos) << contents(err);
    EXPECT_NE(contents(err).find(sign + " -> " + kScreen + ": answered\n"), std::string::npos) << contents(err);
}

}  // namespace
