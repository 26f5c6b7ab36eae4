// How the dissector presents what it reads: the text as GB2312 alone, shown
// as the emulator shows it; a frame or an answer that the connection's close
// cuts off; bytes from the screen without a head as a malformed answer; the
// Info column once per frame; a description on every field and the effect
// and colour names on the code fields; expert summaries that group; and the
// frame and its answer linked both ways with the time between them; the
// statistics tap's counts; and a copy installed in the personal plugin
// folder giving way to the one named on the command line.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "crafted_frames.h"
#include "frame_agreement.h"
#include "gb2312_text.h"
#include "ledctl_fixtures.h"
#include "raw_capture.h"
#include "standin_screen.h"
#include "tshark_view.h"

namespace {

using wiretest::Message;
using wiretest::RawSegment;

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// Writes the segments as a capture and reads it with tshark (two passes, so
// that a frame names the packet of its answer).
wiretest::TsharkRun Dissect(const std::vector<RawSegment>& segments, const std::vector<std::string>& extra = {"-2"}) {
    tooltest::TempFolder folder;
    wiretest::TsharkRun run;
    const std::string pcap = folder.Path() + "/capture.pcap";
    if (!wiretest::WriteRawCapture(pcap, segments, run.error)) return run;
    return wiretest::RunTshark(pcap, std::string(), extra);
}

RawSegment ToScreen(const Bytes& b, uint8_t flags = wiretest::kTcpPsh | wiretest::kTcpAck, uint16_t port = 40001) {
    return RawSegment{true, b, flags, port};
}
RawSegment FromScreen(const Bytes& b, uint8_t flags = wiretest::kTcpPsh | wiretest::kTcpAck, uint16_t port = 40001) {
    return RawSegment{false, b, flags, port};
}
constexpr uint8_t kData = wiretest::kTcpPsh | wiretest::kTcpAck;

bool HasNote(const Message& m, const std::string& name) {
    for (const wiretest::ExpertNote& n : m.experts) {
        if (n.name == "ledscreen.expert." + name) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// GB2312 only

struct TextCase {
    const char* name;
    std::string bytes;
    std::string shown;  // UTF-8
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class Gb2312Texts : public ::testing::TestWithParam<TextCase> {};

TEST_P(Gb2312Texts, ReadAsTheEmulatorShowsThem) {
    const TextCase& c = GetParam();
    const Bytes frame = V6Frame({wiretest::TextSection(c.bytes)}, 64, 16);
    const wiretest::TsharkRun run = Dissect({ToScreen(frame)});
    ASSERT_TRUE(run.ok) << run.error;
    ASSERT_EQ(run.messages.size(), 1u);
    ASSERT_EQ(run.messages[0].sections.size(), 1u);
    const std::string text = run.messages[0].sections[0].at("ledscreen.section.text");
    EXPECT_EQ(text, c.shown);
    EXPECT_EQ(text, ledsim::Gb2312ToUtf8(c.bytes)) << "the emulator shows it otherwise";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Texts, Gb2312Texts,
    ::testing::Values(
        TextCase{"Hanzi", wiretest::kZhongwenGb, wiretest::kZhongwenUtf8},
        // GBK's 丂 (E4 B8 82): no GB2312 screen can show it; 81 is no GB2312 byte and 40 is @.
        TextCase{"GbkOnlyPair", "\x81\x40", std::string(kReplacement) + "@"},
        TextCase{"EmptyCellOfRowA2", "\xA2\xA1", kReplacement},
        TextCase{"RowF8PastTheLastRow", "\xF8\xA1" "A", std::string(kReplacement) + "A"},
        TextCase{"EmptyRowAA", "\xAA\xA1", kReplacement},
        TextCase{"LeadByteAtTheEnd", "A\xB0", std::string("A") + kReplacement},
        TextCase{"LeadByteBeforeAscii", "\xB0" "A", std::string(kReplacement) + "A"},
        TextCase{"LastCellOfTheTable", "\xF7\xFE", "\xE9\xBD\x84"}),  // 齄
    [](const ::testing::TestParamInfo<TextCase>& i) { return std::string(i.param.name); });
// clang-format on

// ---------------------------------------------------------------------------
// Cut by the connection's close (read in one pass: the first pass of two has
// no tree to read TCP's flags from). The FIN rides on the last data segment:
// tshark 4.0 hands a FIN in a segment of its own to no dissector, and what
// TCP still holds for a message is then never shown.

TEST(ClosedConnection, AFrameCutByAFinIsShownCut) {
    const Bytes frame = WorkedV6Frame("Platform 4");
    const Bytes first(frame.begin(), frame.begin() + 30), second(frame.begin() + 30, frame.begin() + 50);
    const wiretest::TsharkRun run =
        Dissect({ToScreen(first), ToScreen(second, wiretest::kTcpFin | wiretest::kTcpPsh | wiretest::kTcpAck)}, {});
    ASSERT_TRUE(run.ok) << run.error;
    ASSERT_EQ(run.messages.size(), 1u) << "the frame's 50 bytes, read once";
    const Message& m = run.messages[0];
    EXPECT_EQ(m.kind, Message::Kind::Frame);
    EXPECT_EQ(m.packet, 2);
    EXPECT_TRUE(HasNote(m, "truncated")) << wiretest::Describe(m.experts);
    EXPECT_EQ(m.Field("ledscreen.verdict"), "cut by the close");
}

TEST(ClosedConnection, WithoutTheCloseTheFrameIsStillAwaited) {
    const Bytes frame = WorkedV6Frame("Platform 4");
    const wiretest::TsharkRun run = Dissect(
        {ToScreen(Bytes(frame.begin(), frame.begin() + 30)), ToScreen(Bytes(frame.begin() + 30, frame.begin() + 50))},
        {});
    ASSERT_TRUE(run.ok) << run.error;
    EXPECT_TRUE(run.messages.empty()) << "TCP keeps the bytes for the rest of the frame";
}

TEST(ClosedConnection, AnAnswerCutByAFinIsShownCut) {
    const Bytes reply = screen::DefaultReply();
    const wiretest::TsharkRun run =
        Dissect({ToScreen(WorkedV6Frame()),
                 FromScreen(Bytes(reply.begin(), reply.begin() + 10), wiretest::kTcpFin | wiretest::kTcpAck)},
                {});
    ASSERT_TRUE(run.ok) << run.error;
    const std::vector<Message> answers = wiretest::OfKind(run, Message::Kind::Answer);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(HasNote(answers[0], "answer_truncated")) << wiretest::Describe(answers[0].experts);
    EXPECT_EQ(answers[0].Field("ledscreen.answer.verdict"), "cut");
    EXPECT_FALSE(answers[0].Has("ledscreen.answer.tail"));
    EXPECT_TRUE(wiretest::OfKind(run, Message::Kind::Stray).empty());
}

// ---------------------------------------------------------------------------
// Malformed answers

TEST(MalformedAnswer, EighteenBytesWithoutAHeadAreAnAnswerWithANote) {
    const wiretest::TsharkRun run = Dissect({ToScreen(WorkedV6Frame()), FromScreen(Bytes(18, 0x11))});
    ASSERT_TRUE(run.ok) << run.error;
    ASSERT_EQ(run.messages.size(), 2u);
    const Message& answer = run.messages[1];
    EXPECT_EQ(answer.kind, Message::Kind::Answer);
    EXPECT_TRUE(HasNote(answer, "answer_malformed")) << wiretest::Describe(answer.experts);
    EXPECT_FALSE(HasNote(answer, "unknown_header")) << wiretest::Describe(answer.experts);
    EXPECT_EQ(answer.Field("ledscreen.answer.verdict"), "malformed");
    EXPECT_EQ(answer.Field("ledscreen.answer.head"), "0x11111111");
}

// ---------------------------------------------------------------------------
// The Info column

std::vector<std::string> InfoColumns(const std::vector<RawSegment>& segments, std::string& error) {
    tooltest::TempFolder folder;
    const std::string pcap = folder.Path() + "/capture.pcap";
    if (!wiretest::WriteRawCapture(pcap, segments, error)) return {};
    std::string out;
    if (!wiretest::TsharkOutput({"-n", "-r", pcap, "-T", "fields", "-e", "_ws.col.Info"}, out, error)) return {};
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(InfoColumn, AV5FrameInSeveralSegmentsIsNamedOnce) {
    const Bytes transfer = WorkedV5Transfer("Gate 7");
    std::vector<RawSegment> segments;
    for (size_t at = 0; at < transfer.size(); at += 40) {
        const size_t end = std::min(transfer.size(), at + 40);
        segments.push_back(ToScreen(Bytes(transfer.begin() + at, transfer.begin() + end)));
    }
    segments.push_back(FromScreen(screen::DefaultReply()));
    std::string error;
    const std::vector<std::string> info = InfoColumns(segments, error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(info.size(), segments.size());
    size_t named = 0;
    for (const std::string& line : info) {
        EXPECT_LE(Count(line, "V5 frame"), 1u) << "[" << line << "]";
        EXPECT_LE(Count(line, "Gate 7"), 1u) << line;
        named += Count(line, "V5 frame");
    }
    EXPECT_EQ(named, 1u);
    EXPECT_EQ(info.back(), "Answer");
}

// ---------------------------------------------------------------------------
// Fields: descriptions and value strings

// The columns of each line of tshark -G's output, split at its tabs.
std::vector<std::vector<std::string>> TabRows(const std::string& out) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cols;
        std::istringstream l(line);
        for (std::string c; std::getline(l, c, '\t');) cols.push_back(c);
        rows.push_back(cols);
    }
    return rows;
}

// The dissector's fields in tshark -G fields: F, name, abbreviation, type,
// protocol, base, mask, description. Expert notes' own fields are named by
// their summary and have no description: they are left out.
std::vector<std::vector<std::string>> DissectorFields(const std::string& out) {
    std::vector<std::vector<std::string>> fields;
    for (const std::vector<std::string>& cols : TabRows(out)) {
        if (cols.size() < 5 || cols[0] != "F" || cols[4] != "ledscreen" || cols[2].rfind("ledscreen.expert.", 0) == 0) {
            continue;
        }
        fields.push_back(cols);
    }
    return fields;
}

TEST(Fields, EveryFieldHasADescription) {
    std::string out, error;
    ASSERT_TRUE(wiretest::TsharkOutput({"-G", "fields"}, out, error)) << error;
    size_t fields = 0;
    for (const std::vector<std::string>& cols : DissectorFields(out)) {
        ++fields;
        EXPECT_TRUE(cols.size() > 7 && !cols[7].empty()) << cols[2] << " has no description";
    }
    EXPECT_GT(fields, 60u) << "the dissector's fields are not listed";
}

// docs/field.md's table of the fields has a row for each, with its description.
TEST(Fields, AreListedInTheFieldGuideWithTheirDescriptions) {
    std::string out, error;
    ASSERT_TRUE(wiretest::TsharkOutput({"-G", "fields"}, out, error)) << error;
    std::ifstream guideIn(FIELD_GUIDE);
    ASSERT_TRUE(guideIn) << FIELD_GUIDE;
    std::map<std::string, std::string> rows;  // field -> its row in the section "The fields"
    bool inTable = false;
    for (std::string line; std::getline(guideIn, line);) {
        if (line.rfind("### ", 0) == 0) inTable = line == "### The fields";
        if (!inTable || line.rfind("| `ledscreen.", 0) != 0) continue;
        const size_t end = line.find('`', 3);
        if (end != std::string::npos) rows[line.substr(3, end - 3)] = line;
    }
    size_t fields = 0;
    for (const std::vector<std::string>& cols : DissectorFields(out)) {
        if (cols.size() < 8) continue;
        ++fields;
        const auto row = rows.find(cols[2]);
        if (row == rows.end()) {
            ADD_FAILURE() << cols[2] << " is not in " << FIELD_GUIDE;
            continue;
        }
        EXPECT_NE(row->second.find("| " + cols[7]), std::string::npos)
            << cols[2] << ": the guide does not give the description \"" << cols[7] << "\"\n"
            << row->second;
    }
    EXPECT_GT(fields, 60u) << "the dissector's fields are not listed";
}

std::map<std::string, std::string> ValuesOf(const std::string& out, const std::string& field) {
    std::map<std::string, std::string> values;
    for (const std::vector<std::string>& cols : TabRows(out)) {
        if (cols.size() == 4 && cols[0] == "V" && cols[1] == field) values[cols[2]] = cols[3];
    }
    return values;
}

TEST(Fields, EffectAndColourCodesCarryTheirNames) {
    std::string out, error;
    ASSERT_TRUE(wiretest::TsharkOutput({"-G", "values"}, out, error)) << error;
    const auto colours = ValuesOf(out, "ledscreen.section.colour");
    EXPECT_EQ(colours.at("1"), "red");
    EXPECT_EQ(colours.at("4"), "yellow");
    EXPECT_EQ(colours.at("0"), "none");
    const auto effects = ValuesOf(out, "ledscreen.section.effect");
    EXPECT_EQ(effects.at("26"), "up");  // V5
    EXPECT_EQ(effects.at("94"), "up");  // V6
    EXPECT_EQ(effects.at("0"), "none");
}

// In the packet details, the code is named as its generation names it: 6 is
// V6's flash and no V5 effect.
TEST(Fields, TheEffectCodeIsNamedPerGeneration) {
    tooltest::TempFolder folder;
    const std::string pcap = folder.Path() + "/capture.pcap";
    std::string error;
    ASSERT_TRUE(wiretest::WriteRawCapture(pcap,
                                          {ToScreen(V6Frame({wiretest::TextSection("A", 6)}, 64, 16)),
                                           ToScreen(V5Transfer({wiretest::TextSection("B", 6)}), kData, 40002)},
                                          error))
        << error;
    std::string out;
    ASSERT_TRUE(wiretest::TsharkOutput({"-n", "-r", pcap, "-O", "ledscreen"}, out, error)) << error;
    EXPECT_NE(out.find("Effect (show-in code): flash (6)"), std::string::npos) << out;
    EXPECT_NE(out.find("Effect (show-in code): Unknown (6)"), std::string::npos) << out;
    EXPECT_NE(out.find("Colour: red (1)"), std::string::npos) << out;
}

// ---------------------------------------------------------------------------
// Expert summaries

Bytes WithTail(Bytes frame, uint8_t a, uint8_t b) {
    frame[frame.size() - 2] = a;
    frame[frame.size() - 1] = b;
    return frame;
}

Bytes WithCheck(Bytes frame, uint8_t lo) {
    frame[frame.size() - 4] = lo;
    return frame;
}

TEST(ExpertSummaries, AreOnePerKindWithTheValuesInTheNote) {
    const Bytes v6 = WorkedV6Frame();
    const wiretest::TsharkRun run =
        Dissect({ToScreen(WithTail(v6, 0x0D, 0x0B), kData, 40001), ToScreen(WithTail(v6, 0x0A, 0x0A), kData, 40002),
                 ToScreen(WithCheck(v6, 0x01), kData, 40003), ToScreen(WithCheck(v6, 0x7F), kData, 40004)});
    ASSERT_TRUE(run.ok) << run.error;
    std::map<std::string, std::set<std::string>> summaries, details;
    for (const Message& m : run.messages) {
        for (const wiretest::ExpertNote& n : m.experts) {
            summaries[n.name].insert(n.message);
            details[n.name].insert(n.detail);
        }
    }
    for (const char* kind : {"ledscreen.expert.bad_tail", "ledscreen.expert.check_not_zero"}) {
        ASSERT_EQ(summaries[kind].size(), 1u) << kind << ": the summaries differ, and do not group";
        EXPECT_EQ(details[kind].size(), 2u) << kind << ": the note does not say what it found";
    }
    EXPECT_NE(details["ledscreen.expert.bad_tail"].count("The frame ends with 0D 0B, not 0D 0A"), 0u);
    EXPECT_EQ(*summaries["ledscreen.expert.bad_tail"].begin(), "The frame does not end with 0D 0A");
}

// ---------------------------------------------------------------------------
// The frame and its answer

TEST(Answers, AreLinkedToTheirFramesBothWays) {
    const wiretest::TsharkRun run =
        Dissect({ToScreen(WorkedV6Frame("one"), kData, 40001), FromScreen(screen::DefaultReply(), kData, 40001),
                 ToScreen(WorkedV6Frame("two"), kData, 40002), ToScreen(WorkedV6Frame("three"), kData, 40003),
                 FromScreen(screen::DefaultReply(), kData, 40002), FromScreen(screen::DefaultReply(), kData, 40003)});
    ASSERT_TRUE(run.ok) << run.error;
    const std::vector<Message> frames = wiretest::OfKind(run, Message::Kind::Frame);
    const std::vector<Message> answers = wiretest::OfKind(run, Message::Kind::Answer);
    ASSERT_EQ(frames.size(), 3u);
    ASSERT_EQ(answers.size(), 3u);
    const int frameAt[] = {1, 3, 4}, answerAt[] = {2, 5, 6};
    const char* took[] = {"0.001000000", "0.002000000", "0.002000000"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(frames[i].packet, frameAt[i]);
        EXPECT_EQ(frames[i].Field("ledscreen.response_in"), std::to_string(answerAt[i])) << "frame " << i + 1;
        EXPECT_EQ(answers[i].Field("ledscreen.request_in"), std::to_string(frameAt[i])) << "answer " << i + 1;
        EXPECT_EQ(answers[i].Field("ledscreen.time"), took[i]) << "answer " << i + 1;
    }
}

TEST(Answers, ToNoFrameNameNone) {
    const wiretest::TsharkRun run = Dissect({FromScreen(screen::DefaultReply()), ToScreen(WorkedV6Frame())});
    ASSERT_TRUE(run.ok) << run.error;
    ASSERT_EQ(run.messages.size(), 2u);
    EXPECT_FALSE(run.messages[0].Has("ledscreen.request_in"));
    EXPECT_FALSE(run.messages[1].Has("ledscreen.response_in"));
}

// ---------------------------------------------------------------------------
// Statistics: tshark -q -z ledscreen,tree

// The tree's lines ("  Item     count", indented by depth) as paths such as
// "Frames/Verdict/whole" and their counts.
std::map<std::string, long> StatsTree(const std::string& out) {
    std::map<std::string, long> counts;
    std::vector<std::string> path;
    bool inTree = false;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("----", 0) == 0) {
            inTree = true;
            continue;
        }
        if (!inTree || line.rfind("====", 0) == 0) continue;
        const size_t depth = line.find_first_not_of(' ');
        const size_t last = line.find_last_not_of(' ');
        const size_t gap = line.find_last_of(' ', last);
        if (depth == std::string::npos || gap == std::string::npos || gap < depth) continue;
        std::string name = line.substr(depth, gap - depth);
        name = name.substr(0, name.find_last_not_of(' ') + 1);
        path.resize(std::min(path.size(), depth));
        path.push_back(name);
        std::string key;
        for (const std::string& p : path) key += (key.empty() ? "" : "/") + p;
        counts[key] = std::stol(line.substr(gap + 1, last - gap));
    }
    return counts;
}

// Six connections, one of each kind the screen's judge tells apart and two
// whole: a V6 and a V5 frame answered, a V6 frame with a wrong tail whose
// answer the close cuts, a V6 frame cut by the close, a V5 frame the capture
// keeps 60 bytes of, and a whole V5 frame whose padding in a later segment is
// not zero (malformed, as the judge reads the connection).
TEST(Statistics, CountFramesVerdictsAnswersAndEffects) {
    const Bytes reply = screen::DefaultReply();
    const Bytes cutByClose = V6Frame({wiretest::TextSection("E", 1)}, 64, 16);
    Bytes badPadding = WorkedV5Transfer();
    badPadding[300] = 0x01;
    RawSegment snapped = ToScreen(V5Transfer({wiretest::TextSection("F", 27)}), kData, 40005);
    snapped.captured = 60;
    const std::vector<RawSegment> segments = {
        ToScreen(V6Frame({wiretest::TextSection("A", 94)}, 64, 16), kData, 40001),
        FromScreen(reply, kData, 40001),
        ToScreen(V5Transfer({wiretest::TextSection("B", 26), wiretest::TextSection("C", 41)}), kData, 40002),
        FromScreen(reply, kData, 40002),
        ToScreen(WithTail(V6Frame({wiretest::TextSection("D", 6)}, 64, 16), 0x0D, 0x0B), kData, 40003),
        FromScreen(Bytes(reply.begin(), reply.begin() + 10), wiretest::kTcpFin | wiretest::kTcpAck, 40003),
        ToScreen(Bytes(cutByClose.begin(), cutByClose.begin() + 30), kData, 40004),
        ToScreen(Bytes(cutByClose.begin() + 30, cutByClose.begin() + 50), wiretest::kTcpFin | kData, 40004),
        snapped,
        ToScreen(Bytes(badPadding.begin(), badPadding.begin() + 77), kData, 40006),
        ToScreen(Bytes(badPadding.begin() + 77, badPadding.end()), kData, 40006),
    };
    tooltest::TempFolder folder;
    const std::string pcap = folder.Path() + "/capture.pcap";
    std::string error, out;
    ASSERT_TRUE(wiretest::WriteRawCapture(pcap, segments, error)) << error;
    ASSERT_TRUE(wiretest::TsharkOutput({"-n", "-r", pcap, "-q", "-z", "ledscreen,tree"}, out, error)) << error;
    const std::map<std::string, long> counts = StatsTree(out);
    const std::map<std::string, long> expected = {
        {"Frames", 6},
        {"Frames/Generation", 6},
        {"Frames/Generation/V5", 3},
        {"Frames/Generation/V6", 3},
        {"Frames/Verdict", 6},
        {"Frames/Verdict/whole", 2},
        {"Frames/Verdict/malformed", 2},
        {"Frames/Verdict/cut by the close", 1},
        {"Frames/Verdict/cut by the capture", 1},
        {"Answers", 3},
        {"Answers/Verdict", 3},
        {"Answers/Verdict/well formed", 2},
        {"Answers/Verdict/cut", 1},
        // The sections of the frames shown: A, B, C, D and the worked line (E
        // and F are cut off before their sections).
        {"Sections", 5},
        {"Sections/Effect", 5},
        {"Sections/Effect/up", 2},
        {"Sections/Effect/flash", 2},
        {"Sections/Effect/static", 1},
    };
    EXPECT_EQ(counts, expected) << out;
}

// ---------------------------------------------------------------------------
// Loaded twice: installed in the personal Lua plugin folder and named again
// with -X lua_script:, the copy on the command line is the one used.

// A folder removed with all it holds.
class HomeFolder {
public:
    HomeFolder() {
        char name[] = "/tmp/ledscreen-home-XXXXXX";
        if (mkdtemp(name) != nullptr) m_path = name;
    }
    ~HomeFolder() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    HomeFolder(const HomeFolder&) = delete;
    HomeFolder& operator=(const HomeFolder&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// What tshark -G folders names as the personal Lua plugin folder under home.
std::string PersonalLuaPlugins(const std::string& home, std::string& error) {
    std::string out;
    if (!wiretest::TsharkOutput({"-G", "folders"}, out, error, home)) return std::string();
    std::istringstream in(out);
    const std::string label = "Personal Lua Plugins:";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(label, 0) != 0) continue;
        const size_t at = line.find_first_not_of(" \t", label.size());
        if (at != std::string::npos) return line.substr(at);
    }
    error = "tshark -G folders names no personal Lua plugin folder:\n" + out;
    return std::string();
}

size_t Lines(const std::string& text, const std::string& what) {
    size_t n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) n += line.find(what) != std::string::npos ? 1 : 0;
    return n;
}

TEST(LoadedTwice, TheCopyOnTheCommandLineIsUsedAndSaysSoOnce) {
    HomeFolder home;
    ASSERT_FALSE(home.Path().empty());
    std::string error;
    const std::string plugins = PersonalLuaPlugins(home.Path(), error);
    ASSERT_FALSE(plugins.empty()) << error;
    ASSERT_EQ(plugins.rfind(home.Path() + "/", 0), 0u) << plugins << " is not under HOME";
    std::filesystem::create_directories(plugins);
    // The installed copy names its protocol column otherwise, to tell which copy reads the packets.
    std::ifstream source(DISSECTOR_DIR "/ledscreen.lua");
    std::string lua((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    const std::string column = "pinfo.cols.protocol = \"LEDSCREEN\"";
    const size_t at = lua.find(column);
    ASSERT_NE(at, std::string::npos);
    lua.replace(at, column.size(), "pinfo.cols.protocol = \"INSTALLED\"");
    std::ofstream(plugins + "/ledscreen.lua") << lua;
    std::filesystem::copy_file(DISSECTOR_DIR "/ledscreen_gb2312.lua", plugins + "/ledscreen_gb2312.lua");

    tooltest::TempFolder folder;
    const std::string pcap = folder.Path() + "/capture.pcap";
    ASSERT_TRUE(wiretest::WriteRawCapture(
        pcap, {ToScreen(V6Frame({wiretest::TextSection("Gate 9")}, 64, 16)), FromScreen(screen::DefaultReply())},
        error))
        << error;
    std::string out;
    ASSERT_TRUE(wiretest::TsharkOutput({"-n", "-r", pcap, "-T", "fields", "-e", "_ws.col.Protocol", "-e",
                                        "ledscreen.verdict", "-e", "ledscreen.section.text"},
                                       out, error, home.Path()))
        << error;
    EXPECT_EQ(out, "LEDSCREEN\twhole\tGate 9\nLEDSCREEN\t\t\n") << "the installed copy read the packets";

    // What tshark wrote to standard error: one line naming both copies, no Lua error.
    const wiretest::TsharkRun run = wiretest::RunTsharkAt(home.Path(), pcap);
    ASSERT_TRUE(run.ok) << run.error;
    EXPECT_EQ(Lines(run.errors, "ledscreen.lua:"), 1u) << run.errors;
    EXPECT_EQ(
        Lines(run.errors, "ledscreen.lua: using " DISSECTOR_DIR "/ledscreen.lua, named on the command line, not " +
                              plugins + "/ledscreen.lua"),
        1u)
        << run.errors;
    EXPECT_EQ(run.errors.find("Lua: Error"), std::string::npos) << run.errors;
    ASSERT_EQ(run.messages.size(), 2u);
    EXPECT_EQ(run.messages[0].Field("ledscreen.verdict"), "whole");

    // The fields are registered once.
    ASSERT_TRUE(wiretest::TsharkOutput({"-G", "fields"}, out, error, home.Path())) << error;
    EXPECT_EQ(Lines(out, "\tledscreen.verdict\t"), 1u);
}

}  // namespace
