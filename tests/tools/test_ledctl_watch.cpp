// ledctl watch: a document is sent each time a .json file of the folder is
// written, whether moved into place or written in place, with the check's
// diagnostics on the way; other files are left alone; SIGINT ends it.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ledctl_fixtures.h"
#include "run_command.h"
#include "standin_screen.h"

namespace {

const char kScreen[] = "127.0.16.51";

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

}  // namespace
