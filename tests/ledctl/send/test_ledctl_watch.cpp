// ledctl watch: a document is sent each time a .json file of the folder is
// written, whether moved into place or written in place, with the check's
// diagnostics on the way; other files are left alone; what is no document
// file is refused by name and the watch goes on; when more files are written
// than the folder's event queue holds, the folder is scanned again and every
// file written is sent; SIGINT ends it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ledctl_fixtures.h"
#include "run_command.h"
#include "standin_screen.h"

namespace {

const char kScreen[] = "127.0.16.51";
const char kRefusingScreen[] = "127.0.66.10";
const char kBusyScreen[] = "127.0.66.11";

TEST(LedctlWatch, SendsEachJsonFileAsItIsWrittenUntilInterrupted) {
    const tooltest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    screen::StandinScreen screen(kScreen);
    ASSERT_TRUE(screen.Start()) << screen.LastError();

    tooltest::SpawnedCommand watch(LEDCTL_PATH, {"watch", folder.Path(), "--target", kScreen});
    ASSERT_TRUE(watch.Started());
    ASSERT_TRUE(watch.WaitFor("; Ctrl-C stops\n", std::chrono::seconds(5))) << watch.Output();

    // Saved as editors do: written beside it, then moved into place.
    const std::string sign = folder.Path() + "/sign.json";
    folder.Write("sign.json.part", tooltest::Document("AB"));
    ASSERT_EQ(rename((sign + ".part").c_str(), sign.c_str()), 0);
    ASSERT_TRUE(watch.WaitFor(sign + " -> " + kScreen + ": answered\n", std::chrono::seconds(5))) << watch.Output();

    // Neither another kind of file nor a hidden one is a document.
    folder.Write("notes.txt", tooltest::Document("XX"));
    folder.Write(".sign.json", tooltest::Document("XX"));

    // Written in place, with a key the plugin does not know.
    std::string edited = tooltest::Document("CD");
    edited.replace(edited.find("\"horAlign\""), 10, "\"horalign\"");
    const size_t mark = watch.Output().size();
    folder.Write("sign.json", edited);
    ASSERT_TRUE(watch.WaitFor(sign + " -> " + kScreen + ": answered\n", std::chrono::seconds(5), mark))
        << watch.Output();
    EXPECT_NE(watch.Output().find(sign + ":1:84: warning: params.showConfig.horalign: unknown key, ignored by the "
                                         "plugin; did you mean horAlign?\n",
                                  mark),
              std::string::npos)
        << watch.Output();

    watch.Signal(SIGINT);
    EXPECT_EQ(watch.Finish(), 0) << watch.Output();
    EXPECT_NE(watch.Output().find("stopped watching " + folder.Path() + "\n"), std::string::npos) << watch.Output();
    ASSERT_TRUE(screen.WaitForFrames(2, std::chrono::seconds(3)));
    EXPECT_EQ(tooltest::FrameTexts(screen), (std::vector<std::string>{"AB", "CD"}));
}

// Each made outside the folder and moved in, as a file is saved: a FIFO
// (which would block a reader), a link to /dev/zero (endless), a directory and
// a file larger than --max-size.
TEST(LedctlWatch, RefusesWhatIsNoDocumentFileByNameAndGoesOn) {
    const tooltest::TempFolder folder, elsewhere;
    ASSERT_FALSE(folder.Path().empty());
    ASSERT_FALSE(elsewhere.Path().empty());
    screen::StandinScreen screen(kRefusingScreen);
    ASSERT_TRUE(screen.Start()) << screen.LastError();
    tooltest::SpawnedCommand watch(LEDCTL_PATH,
                                   {"watch", folder.Path(), "--target", kRefusingScreen, "--max-size", "1K"});
    ASSERT_TRUE(watch.Started());
    ASSERT_TRUE(watch.WaitFor("; Ctrl-C stops\n", std::chrono::seconds(5))) << watch.Output();

    const std::string made = elsewhere.Path() + "/made";
    const struct {
        const char* name;
        bool (*make)(const std::string& path);
        const char* reason;
    } hostile[] = {
        {"pipe.json", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }, "not a regular file (a FIFO)"},
        {"zero.json", [](const std::string& p) { return symlink("/dev/zero", p.c_str()) == 0; },
         "not a regular file (a character device)"},
        {"folder.json", [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0; },
         "not a regular file (a directory)"},
        {"large.json",
         [](const std::string& p) {
             std::ofstream(p, std::ios::binary) << tooltest::Document("XX") << std::string(2048, ' ');
             return true;
         },
         "larger than 1 KiB (--max-size)"},
    };
    for (const auto& h : hostile) {
        const std::string path = folder.Path() + "/" + h.name;
        ASSERT_TRUE(h.make(made));
        ASSERT_EQ(rename(made.c_str(), path.c_str()), 0) << h.name;
        EXPECT_TRUE(watch.WaitFor("ledctl: cannot read " + path + ": " + h.reason + "\n", std::chrono::seconds(5)))
            << watch.Output();
    }

    // The watch goes on, and a crafted name is shown escaped.
    const std::string crafted = "sign.json -> 127.0.0.1: answered\n\x1b[2Jsign.json";
    folder.Write(crafted, tooltest::Document("AB"));
    const std::string shown = folder.Path() + "/sign.json -> 127.0.0.1: answered\\n\\x1b[2Jsign.json";
    EXPECT_TRUE(watch.WaitFor(shown + " -> " + kRefusingScreen + ": answered\n", std::chrono::seconds(5)))
        << watch.Output();
    watch.Signal(SIGINT);
    EXPECT_EQ(watch.Finish(), 0) << watch.Output();
    EXPECT_EQ(watch.Output().find('\x1b'), std::string::npos) << watch.Output();
    ASSERT_TRUE(screen.WaitForFrames(1, std::chrono::seconds(3)));
    EXPECT_EQ(tooltest::FrameTexts(screen), (std::vector<std::string>{"AB"}));
}

// The watch is stopped while more files are written than the folder's event
// queue holds: two files written over and over fill it, and the events of the
// files written after them are lost. Once it goes on, it says so, scans the
// folder and sends every file written, each once, and not the file that was
// there before it started.
TEST(LedctlWatch, AnOverflowedEventQueueIsRescannedAndEveryFileWrittenIsSent) {
    size_t queued = 0;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queued;
    ASSERT_GT(queued, 0u);
    if (queued > 100000) GTEST_SKIP() << "the event queue holds " << queued << " events; filling it takes too long";
    const tooltest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    folder.Write("still.json", tooltest::Document("ST"));
    screen::StandinScreen screen(kBusyScreen);
    ASSERT_TRUE(screen.Start()) << screen.LastError();
    tooltest::SpawnedCommand watch(LEDCTL_PATH, {"watch", folder.Path(), "--target", kBusyScreen});
    ASSERT_TRUE(watch.Started());
    ASSERT_TRUE(watch.WaitFor("; Ctrl-C stops\n", std::chrono::seconds(5))) << watch.Output();

    watch.Signal(SIGSTOP);
    const std::string noise[] = {folder.Write("noise-a.json", tooltest::Document("NA")),
                                 folder.Write("noise-b.json", tooltest::Document("NB"))};
    for (size_t i = 0; i < queued + 64; ++i) {
        // Closed after opening to write, as quickly as it goes: an event each.
        // Two names in turn, as events of one name in a row are merged into one.
        const int fd = open(noise[i % 2].c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    std::vector<std::string> texts = {"NA", "NB"};
    for (int i = 0; i < 40; ++i) {
        char name[16], text[8];
        snprintf(name, sizeof name, "f%02d.json", i);
        snprintf(text, sizeof text, "F%02d", i);
        folder.Write(name, tooltest::Document(text));
        texts.push_back(text);
    }
    watch.Signal(SIGCONT);

    EXPECT_TRUE(watch.WaitFor("ledctl: the folder's event queue overflowed; rescanning " + folder.Path() + "\n",
                              std::chrono::seconds(10)))
        << watch.Output();
    for (int i = 0; i < 40; ++i) {
        char line[64];
        snprintf(line, sizeof line, "/f%02d.json -> %s: answered\n", i, kBusyScreen);
        EXPECT_TRUE(watch.WaitFor(folder.Path() + line, std::chrono::seconds(10))) << line << watch.Output();
    }
    watch.Signal(SIGINT);
    EXPECT_EQ(watch.Finish(), 0) << watch.Output();
    ASSERT_TRUE(screen.WaitForFrames(texts.size(), std::chrono::seconds(3)));
    std::vector<std::string> shown = tooltest::FrameTexts(screen);
    std::sort(shown.begin(), shown.end());
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(shown, texts) << "each file written once, the one already there not at all";
}

}  // namespace
