// ledctl log on a log compressed with gzip (a name ending in .gz): told as
// the same log uncompressed, in text and in --json; a damaged or cut one is
// a file that cannot be read.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <string>

#include "log_text.h"
#include "ledctl_fixtures.h"
#include "run_command.h"
#include "utils/log_lines.h"

namespace {

using logtest::Format;
using logtest::kAnswer;
using logtest::kFrame;

// Documents sent to two screens, one answering and one refusing the
// connection, the lines a microsecond apart: large enough that the file is
// read in many blocks.
std::string HostLog(int documents) {
    std::string log;
    long micros = 0;
    auto add = [&](long thread, const char* function, const std::string& text) {
        // Counting up first makes the first line .000001. A document takes six lines, so 3000 of
        // them end at .018000, still within the first second.
        ++micros;
        log += Format("2027-01-04 %02ld:%02ld:%02ld.%06ld INFO  driver [tid %ld] [%s:1] - ", micros / 3600000000,
                      micros / 60000000 % 60, micros / 1000000 % 60, micros % 1000000, thread, function) +
               text + "\n";
    };
    for (int i = 0; i < documents; ++i) {
        const std::string addr = i % 3 == 2 ? "127.0.72.2" : "127.0.72.1";
        add(100, "SetRemoteConfig", Format(LOGLINE_RECEIVED, addr.c_str(), 2, "{}"));
        add(100, "SetRemoteConfig", Format(LOGLINE_QUEUED, addr.c_str(), 0, 1));
        add(200, "SendTextToLedByNetV6", Format(LOGLINE_SEND_START_V6, addr.c_str(), 1));
        add(200, "SendTextToLedByNetV6", Format(LOGLINE_FRAME_V6, kFrame, "", 83));
        if (i % 3 == 2) {
            add(200, "SendByNetwork", Format(LOGLINE_CONNECT_FAILED, addr.c_str(), 10000));
            add(200, "SendTextToLedByNetV6", Format(LOGLINE_SEND_FAILED, addr.c_str()));
        } else {
            add(200, "SendByNetwork", Format(LOGLINE_ANSWER, kAnswer));
            add(200, "SendTextToLedByNetV6", Format(LOGLINE_SEND_SUCCEEDED, addr.c_str()));
        }
    }
    return log;
}

std::string Gzip(const tooltest::TempFolder& folder, const std::string& name, const std::string& text) {
    const std::string path = folder.Path() + "/" + name;
    gzFile gz = gzopen(path.c_str(), "wb");
    EXPECT_NE(gz, nullptr);
    // EXPECT_NE does not stop the function, and ASSERT cannot be used in one that returns a value,
    // so the null handle is turned away here.
    if (gz == nullptr) return path;
    // gzwrite returns the number of uncompressed bytes it took, or 0 on an error.
    EXPECT_EQ(gzwrite(gz, text.data(), static_cast<unsigned>(text.size())), static_cast<int>(text.size()));
    // Closing writes out what is still buffered and the gzip trailer, so the file is complete only
    // after this.
    EXPECT_EQ(gzclose(gz), Z_OK);
    return path;
}

using tooltest::ReadFile;

// The output with the file's name put as "FILE".
std::string Named(std::string out, const std::string& name) {
    // The search resumes at the start of the replacement, so name must be neither empty nor part
    // of "FILE", or the loop would not end. The full paths passed in meet this.
    for (size_t at = out.find(name); at != std::string::npos; at = out.find(name, at))
        out.replace(at, name.size(), "FILE");
    return out;
}

TEST(LogCompressed, ToldAsTheSameLogUncompressed) {
    const tooltest::TempFolder folder;
    const std::string text = HostLog(3000);
    const std::string plain = folder.Write("host.log", text);
    const std::string packed = Gzip(folder, "host.log.gz", text);
    ASSERT_LT(ReadFile(packed).size(), text.size() / 4) << "the copy is no compressed one";
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, std::vector<std::string>{"--json"}}) {
        std::vector<std::string> a = {"log"}, b = {"log"};
        a.insert(a.end(), options.begin(), options.end());
        b.insert(b.end(), options.begin(), options.end());
        a.push_back(plain);
        b.push_back(packed);
        const tooltest::SplitResult want = tooltest::RunSplit(LEDCTL_PATH, a);
        const tooltest::SplitResult got = tooltest::RunSplit(LEDCTL_PATH, b);
        EXPECT_EQ(want.status, 6) << want.out << want.err;
        // Makes sure the plain log's output names the failing screen, since two outputs that were
        // both empty would also compare equal.
        EXPECT_NE((want.out + want.err).find("127.0.72.2"), std::string::npos) << want.out << want.err;
        EXPECT_EQ(got.status, want.status) << got.err;
        // Each output is stripped of its own path, because the two runs were given different file
        // names.
        EXPECT_EQ(Named(got.out, packed), Named(want.out, plain));
        EXPECT_EQ(Named(got.err, packed), Named(want.err, plain));
    }
}

TEST(LogCompressed, DamagedOrCutIsAFileNotRead) {
    const tooltest::TempFolder folder;
    const std::string whole = ReadFile(Gzip(folder, "whole.log.gz", HostLog(300)));
    std::string damaged = whole;
    // XOR with a value other than zero always changes the byte. The length stays the same, so this
    // copy is wrong in its content only.
    damaged[damaged.size() / 2] ^= 0x5A;
    // The first half keeps the gzip header but loses the trailer with the checksum and length.
    const std::string cut = folder.Write("cut.log.gz", whole.substr(0, whole.size() / 2));
    const std::string bad = folder.Write("damaged.log.gz", damaged);
    // The third path is never written, so a missing file has to end in the same status and message
    // as a broken one.
    for (const std::string& path : {cut, bad, folder.Path() + "/missing.log.gz"}) {
        const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"log", path});
        EXPECT_EQ(r.status, 4) << path << "\n" << r.err;
        // The match stops after the colon, so the reason given may differ between the three files.
        EXPECT_NE(r.err.find("ledctl: cannot read " + path + ": "), std::string::npos) << r.err;
    }
}

}  // namespace
