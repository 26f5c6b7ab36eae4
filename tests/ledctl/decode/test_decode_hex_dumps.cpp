// ledctl decode on a frame dumped with offsets (xxd, od -A x -t x1, hexdump
// -C, tshark -x), by the tools when they are installed here and by hand
// from their layouts, and on the plugin's whole log line of the frame: the
// same frame as the raw bytes give. A dump it cannot read is refused at its
// line and column, whether the form is given or told by the bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hex_dump_layouts.h"
#include "ledctl_fixtures.h"
#include "run_command.h"
#include "wire_bytes.h"

namespace {

using hexdump::ByHand;
using hexdump::Hex2;
using hexdump::Layout;
using tooltest::Installed;
using tooltest::ShellOutput;

// The plugin's log line of the frame, whole, as pasted out of a host's log.
std::string LogLine(const Bytes& b) {
    std::string dump;
    for (size_t i = 0; i < b.size(); ++i) dump += (i ? ", 0x" : "0x") + Hex2(b[i]);
    return "2027-01-04 06:00:00.123456 INFO  driver [tid 4242] [SendV6:310] - Send v6 Data[" + dump +
           "] orinal Date is [0x00, 0x01] ProTotalLength is[" + std::to_string(b.size()) + "].\n";
}

// Decode's report after its first line, which names the input and its form.
std::string Report(const std::string& out) { return out.substr(std::min(out.size(), out.find('\n'))); }

class DecodeHexDumps : public ::testing::Test {
protected:
    void SetUp() override {
        m_raw = m_folder.Write("frame.bin", std::string(m_frame.begin(), m_frame.end()));
        const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"decode", m_raw});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        m_want = Report(r.out);
        ASSERT_NE(m_want.find("frame 1: V6"), std::string::npos) << r.out;
    }
    // The dump in a file decodes as the raw frame does, and is taken for
    // hexadecimal text of the frame's size.
    void DecodesAsRaw(const std::string& name, const std::string& text) {
        ASSERT_FALSE(text.empty()) << name;
        const std::string path = m_folder.Write(name, text);
        const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"decode", path});
        EXPECT_EQ(r.status, 0) << name << "\n" << r.out << r.err << text;
        EXPECT_EQ(r.out.rfind(path + ": hexadecimal text, " + std::to_string(m_frame.size()) + " bytes\n", 0), 0u)
            << name << "\n"
            << r.out;
        EXPECT_EQ(Report(r.out), m_want) << name;
    }

    const tooltest::TempFolder m_folder;
    const Bytes m_frame = WorkedV6Frame();
    std::string m_raw, m_want;
};

TEST_F(DecodeHexDumps, ByHandAsTheRawFrame) {
    DecodesAsRaw("od.txt", ByHand(Layout::Od, m_frame));
    DecodesAsRaw("xxd.txt", ByHand(Layout::Xxd, m_frame));
    DecodesAsRaw("log.txt", LogLine(m_frame));
}

TEST_F(DecodeHexDumps, ByTheToolsAsTheRawFrame) {
    struct Tool {
        const char* name;
        std::string command;
    };
    const std::vector<Tool> tools = {
        {"xxd", "xxd " + m_raw},
        {"od", "od -A x -t x1 " + m_raw},
        {"hexdump", "hexdump -C " + m_raw},
        // The frame as the payload of a packet of link type 147 (DLT_USER0),
        // which tshark -x dumps alone.
        {"tshark", "od -A x -t x1 -v " + m_raw + " | text2pcap -q -l 147 - " + m_raw + ".pcap && tshark -x -r " +
                       m_raw + ".pcap 2>/dev/null"},
    };
    int ran = 0;
    for (const Tool& t : tools) {
        if (!Installed(t.name)) continue;
        DecodesAsRaw(std::string(t.name) + ".txt", ShellOutput(t.command));
        ++ran;
    }
    if (ran == 0) GTEST_SKIP() << "none of xxd, od, hexdump and tshark is installed";
}

struct RefusedCase {
    const char* name;
    std::vector<std::string> args;  // {file} is the dump's file
    const char* text;
    const char* where;  // after the file's name
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class DecodeRefusesDump : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(DecodeRefusesDump, AtItsLineAndColumn) {
    const RefusedCase& c = GetParam();
    const tooltest::TempFolder folder;
    const std::string file = folder.Write("dump.txt", c.text);
    std::vector<std::string> args = {"decode"};
    for (const std::string& a : c.args) args.push_back(a == "{file}" ? file : a);
    const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, args);
    EXPECT_EQ(r.status, 4) << r.out << r.err;
    EXPECT_NE(r.err.find("ledctl: " + file + c.where), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("frame "), std::string::npos) << r.out;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Dumps, DecodeRefusesDump, ::testing::Values(
    RefusedCase{"OdGap", {"{file}"}, "000000 55 aa 00 00\n000008 01\n000009\n", ":2:1: is no hexadecimal text"},
    RefusedCase{"XxdGapForced", {"--format", "hex", "{file}"}, "00000000: 55aa  U.\n00000004: 01  .\n", ":2:1: "},
    RefusedCase{"StarUnended", {"{file}"}, "00000000  55 aa  |U.|\n*\n", ":3:1: "},
    RefusedCase{"LogLineCut", {"{file}"}, "[SendV5:1] - Send v5 Data[0x55, 0xAA, 0x0].\n0x01 zz\n", ":2:6: "}),
    [](const ::testing::TestParamInfo<RefusedCase>& i) { return std::string(i.param.name); });
// clang-format on

}  // namespace
