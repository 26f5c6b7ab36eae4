// Hexadecimal text in the forms the tools write it: dumps with offsets
// (xxd, od -A x -t x1, hexdump -C, tshark -x and Wireshark's Copy as Hex
// Dump), bytes between colons and the plugin's whole log lines of a frame or
// an answer. Each dump is written by hand from its layout, and by the tool
// itself when it is installed here; a dump that cannot be read is refused at
// its line and column, never read as other bytes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "hex_dump_layouts.h"
#include "hex_text.h"
#include "run_command.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A text that must be read whole, with the exact bytes it stands for; offsets, ASCII columns and
// log wording must add nothing to them.
struct ReadCase {
    const char* name;
    const char* text;
    Bytes bytes;
};

// GoogleTest prints a failing parameter through this operator; without it the row would show as
// raw object bytes. It has to stay in the namespace of its type to be found.
std::ostream& operator<<(std::ostream& os, const ReadCase& c) { return os << c.name; }

// clang-format off
const ReadCase kReadCases[] = {
    {"Xxd",               "00000000: 55aa 0102  U...\n00000004: 6162  ab\n",          {0x55, 0xAA, 0x01, 0x02, 0x61, 0x62}},
    {"XxdAsciiLooksHex",  "00000000: 6162 6364  abcd\n",                              {0x61, 0x62, 0x63, 0x64}},
    {"XxdFromAnOffset",   "00000010: 55aa  U.\n00000012: 01  .\n",                    {0x55, 0xAA, 0x01}},
    {"XxdCrLf",           "00000000: 55aa  U.\r\n00000002: 01  .\r\n",                {0x55, 0xAA, 0x01}},
    {"Od",                "000000 55 aa 01\n000003\n",                                {0x55, 0xAA, 0x01}},
    {"OdRepeats",         "000000 00 11\n*\n000006 22\n000007\n",                     {0x00, 0x11, 0x00, 0x11, 0x00, 0x11, 0x22}},
    {"OdOctalOffsetsRead","0000000 55 aa\n0000002\n",                                 {0x55, 0xAA}},
    {"HexdumpC",          "00000000  55 aa 01 02 03 04 05 06  07 08  |U.........|\n0000000a\n",
                          {0x55, 0xAA, 1, 2, 3, 4, 5, 6, 7, 8}},
    {"HexdumpCRepeats",   "00000000  61 62  |ab|\n*\n00000006  63  |c|\n00000007\n",   {0x61, 0x62, 0x61, 0x62, 0x61, 0x62, 0x63}},
    {"TsharkX",           "0000  55 aa 61 62   U.ab\n0004  63                  c\n",    {0x55, 0xAA, 0x61, 0x62, 0x63}},
    {"TsharkTwoPackets",  "0000  55 aa   U.\n\n0000  01 02   ..\n",                   {0x55, 0xAA, 0x01, 0x02}},
    {"WiresharkCopy",     "0000   61 62 63 64   abcd\n0004   65   e\n",               {0x61, 0x62, 0x63, 0x64, 0x65}},
    {"Colons",            "55:aa:01\n02:03",                                          {0x55, 0xAA, 0x01, 0x02, 0x03}},
    {"PlainStillRead",    "55AA 0x01, 02",                                            {0x55, 0xAA, 0x01, 0x02}},
    {"FourZeroBytesAlone","00000000\n",                                               {0, 0, 0, 0}},
    {"LogLineV6",         "2027-01-04 06:00:00.123456 INFO  driver [tid 42] [FlushLed:120] - Send v6 Data[0x55, 0xAA, 0x01] "
                          "orinal Date is [0x99, 0x98] ProTotalLength is[3].",       {0x55, 0xAA, 0x01}},
    {"LogLineV5",         "2027-01-04 06:00:00.123456 INFO  driver [tid 42] [SendV5:77] - Send v5 Data[0x55, 0xAA, 0x00].",
                          {0x55, 0xAA, 0x00}},
    {"LogMessageAnswer",  "[RecvData:9] - RecvData info is [0x55, 0xAA, 0x00, 0x00].", {0x55, 0xAA, 0x00, 0x00}},
    {"LogBodyAlone",      "RecvData info is [0x55, 0xAA].",                           {0x55, 0xAA}},
    {"LogLinesThenHex",   "Send v5 Data[0x55, 0xAA].\n0x01",                          {0x55, 0xAA, 0x01}},
};
// clang-format on

class HexDumps : public ::testing::TestWithParam<ReadCase> {};

// Reads each row with the overload that reports its error as one string; the refusal test uses the
// one that gives line and column.
TEST_P(HexDumps, GiveTheBytesDumped) {
    const ReadCase& c = GetParam();
    Bytes out;
    std::string error;
    // Stops here on a refusal, so that the reader's own message is shown and not a difference
    // between half-read bytes.
    ASSERT_TRUE(ledctl::ReadHexText(c.text, out, error)) << error;
    EXPECT_EQ(out, c.bytes);
    // The recogniser has to agree with the reader: a text that can be read must also be taken for
    // hexadecimal.
    EXPECT_TRUE(ledctl::IsHexText(c.text));
}

INSTANTIATE_TEST_SUITE_P(Forms, HexDumps, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& i) { return std::string(i.param.name); });

// A text that must be refused, with the place and the words of the refusal.
struct RefusedCase {
    const char* name;
    const char* text;
    size_t line, column;
    // A part of the message, not the whole of it. In StarNotWhole the repeat runs from offset 2 to
    // offset 5, and those 3 bytes are no multiple of the 2-byte line, hence the words expected
    // there.
    const char* said;
};

std::ostream& operator<<(std::ostream& os, const RefusedCase& c) { return os << c.name; }

// clang-format off
const RefusedCase kRefusedCases[] = {
    {"Gap",               "0000  55 aa\n0003  01\n",               2, 1,  "offset 0x3 where 0x2 was expected"},
    {"Backwards",         "00000000: 55aa\n00000001: 01\n",         2, 1,  "offset 0x1 where 0x2 was expected"},
    {"OdGap",             "000000 55 aa 01\n000004\n",             2, 1,  "offset 0x4 where 0x3 was expected"},
    {"StarFirst",         "*\n000002\n",                           1, 1,  "'*' is not hexadecimal"},
    {"StarWithoutEnd",    "000000 00 11\n*\n",                     3, 1,  "followed by no offset"},
    {"StarNotWhole",      "000000 00 11\n*\n000005\n",             3, 1,  "does not end a repeat of the 2-byte line"},
    {"AsciiAfterOneBlank","00000000: 55aa U.\n",                   1, 16, "'U.' is not a byte of the dump"},
    {"OdWords",           "000000 aa55 0201\n000004\n",            1, 8,  "'aa55' is not a byte of the dump"},
    {"NoOffsetLater",     "0000  55 aa\nhello\n",                  2, 1,  "'hello' is no offset"},
    {"OddGroupXxd",       "00000000: 55a  U.\n",                   1, 11, "'55a' is not a byte"},
    {"ColonOneDigit",     "55:aa:1",                               1, 1,  "'55:aa:1' is not hexadecimal"},
    {"ColonTwice",        "55::aa",                                1, 1,  "is not hexadecimal"},
    {"LogLineCutDump",    "[F:1] - Send v5 Data[0x55, 0xA G].",    1, 32, "'G' is not hexadecimal"},
    {"SecondLineBad",     "55AA\n  0G",                            2, 3,  "'0G' is not hexadecimal"},
};
// clang-format on

class HexDumpRefusals : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(HexDumpRefusals, AtTheirLineAndColumn) {
    const RefusedCase& c = GetParam();
    Bytes out;
    ledctl::HexTextError error;
    // The position and the message are looked at only once the refusal is certain.
    ASSERT_FALSE(ledctl::ReadHexText(c.text, out, error));
    EXPECT_EQ(error.line, c.line) << error.what;
    EXPECT_EQ(error.column, c.column) << error.what;
    EXPECT_NE(error.what.find(c.said), std::string::npos) << error.what;
    // One bad line is enough to make the whole text no hexadecimal, even after a good first line
    // as in "0000  55 aa\nhello".
    EXPECT_FALSE(ledctl::IsHexText(c.text));
}

INSTANTIATE_TEST_SUITE_P(Forms, HexDumpRefusals, ::testing::ValuesIn(kRefusedCases),
                         [](const ::testing::TestParamInfo<RefusedCase>& i) { return std::string(i.param.name); });

// A few characters can ask for a huge output: the final offset is hexadecimal 100000000, so "*"
// would repeat two bytes up to 4 GiB. The last argument caps the output at 1000 bytes.
TEST(HexDumpLimit, RepeatsStopAtTheLimit) {
    Bytes out;
    ledctl::HexTextError error;
    EXPECT_FALSE(ledctl::ReadHexText("000000 00 11\n*\n100000000\n", out, error, 1000));
    // The refusal belongs to the line with the offset, since the length of the repeat is not known
    // at the "*".
    EXPECT_EQ(error.line, 3u);
    EXPECT_NE(error.what.find("more than 1000 bytes"), std::string::npos) << error.what;
    // Leaves room for one 2-byte line past the limit, but for no more: the expansion has to stop
    // early, not be measured afterwards.
    EXPECT_LE(out.size(), 1002u);
}

// The sample: an ASCII column that reads as hexadecimal, a last line not
// full, and two full lines alike (od and hexdump write the second as "*").
Bytes Sample() {
    // Exactly 16 characters, which fill the first dump line; "abcdef" in its ASCII column could
    // pass for three more bytes.
    const std::string head = "Hello abcdef!!!!";
    Bytes b(head.begin(), head.end());
    for (uint8_t x : {0x55, 0xAA, 0x01, 0x02}) b.push_back(x);
    // 12 zeros complete the line begun by the four bytes above, and the other 32 make the two
    // equal lines at 0x20 and 0x30. Another count would shift the lines and could lose the "*".
    b.insert(b.end(), 44, 0x00);
    // Five bytes at 0x40 make the short last line, 69 bytes in all. 0x61 and 0x62 show as "ab" in
    // an ASCII column, again like hexadecimal.
    for (uint8_t x : {0xCA, 0xFE, 0x0A, 0x61, 0x62}) b.push_back(x);
    return b;
}

using hexdump::ByHand;
using hexdump::Layout;
using tooltest::Installed;
using tooltest::ShellOutput;

// The sample in a file of its own, for the tools.
class SampleFile {
public:
    // mkstemp overwrites the six X's in place, so the name must be a writable array and not a
    // pointer to a literal. On failure the path stays empty, and the test checks for that.
    SampleFile() {
        char name[] = "/tmp/hex-dump-XXXXXX";
        const int fd = mkstemp(name);
        m_path = fd < 0 ? std::string() : name;
        const Bytes b = Sample();
        if (fd >= 0) {
            // EXPECT, because the ASSERT macros return from the function and cannot be used in a
            // constructor.
            EXPECT_EQ(write(fd, b.data(), b.size()), static_cast<ssize_t>(b.size()));
            close(fd);
        }
    }
    // Also removes the capture that the TsharkX command writes beside the sample. For the other
    // tools no such file exists and the failed unlink is ignored.
    ~SampleFile() {
        if (!m_path.empty()) unlink(m_path.c_str());
        if (!m_path.empty()) unlink((m_path + ".pcap").c_str());
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// One layout and the tool that writes it. The layout drives the dump made by hand, the command the
// dump made by the tool.
struct ToolCase {
    const char* name;
    Layout layout;
    // Looked up before the command is run. Null, together with a null command, marks a layout that
    // no command here can produce.
    const char* tool;
    const char* command;  // {} is the sample's file
};

std::ostream& operator<<(std::ostream& os, const ToolCase& c) { return os << c.name; }

// clang-format off
const ToolCase kToolCases[] = {
    {"Xxd",           Layout::Xxd,           "xxd",     "xxd {}"},
    {"Od",            Layout::Od,            "od",      "od -A x -t x1 {}"},
    {"HexdumpC",      Layout::HexdumpC,      "hexdump", "hexdump -C {}"},
    // The bytes as the payload of a packet of link type 147 (DLT_USER0),
    // which tshark -x dumps alone.
    {"TsharkX",       Layout::TsharkX,       "tshark",
     "od -A x -t x1 -v {} | text2pcap -q -l 147 - {}.pcap && tshark -x -r {}.pcap 2>/dev/null"},
    {"WiresharkCopy", Layout::WiresharkCopy, nullptr,   nullptr},
};
// clang-format on

class ToolDumps : public ::testing::TestWithParam<ToolCase> {};

// Runs for every layout on any machine, so the layouts stay covered where the tools are not
// installed.
TEST_P(ToolDumps, ByHandGiveTheSample) {
    const std::string text = ByHand(GetParam().layout, Sample());
    Bytes out;
    std::string error;
    ASSERT_TRUE(ledctl::ReadHexText(text, out, error)) << error << "\n" << text;
    EXPECT_EQ(out, Sample()) << text;
}

// Checks the reader against real output, which may differ in detail from the layouts written by
// hand.
TEST_P(ToolDumps, ByTheToolGiveTheSample) {
    const ToolCase& c = GetParam();
    // Must come first: the lines below use the tool's name and build a string from the command,
    // and neither may be null there.
    if (c.tool == nullptr) GTEST_SKIP() << "Wireshark's window alone writes this form";
    if (!Installed(c.tool)) GTEST_SKIP() << c.tool << " is not installed";
    // Lives until the test returns, so the file is still there when the shell runs the command and
    // is removed afterwards on each way out.
    const SampleFile file;
    ASSERT_FALSE(file.Path().empty());
    std::string command = c.command;
    // Puts the path in place of each {}; the TsharkX command has three. The search goes on from
    // the start of the inserted path, which holds no {} itself, so the loop ends. In "hexdump -C
    // {}" the first hit is at index 11.
    for (size_t at = command.find("{}"); at != std::string::npos; at = command.find("{}", at)) {
        command.replace(at, 2, file.Path());
    }
    const std::string text = ShellOutput(command);
    // No output means that the command itself failed, so the command is shown and not a reading
    // error.
    ASSERT_FALSE(text.empty()) << command;
    Bytes out;
    std::string error;
    ASSERT_TRUE(ledctl::ReadHexText(text, out, error)) << error << "\n" << text;
    EXPECT_EQ(out, Sample()) << text;
}

// Runs both ToolDumps tests on each row.
INSTANTIATE_TEST_SUITE_P(Tools, ToolDumps, ::testing::ValuesIn(kToolCases),
                         [](const ::testing::TestParamInfo<ToolCase>& i) { return std::string(i.param.name); });

}  // namespace
