// The terminal view of known frames: two LEDs per cell as upper half blocks
// in 24-bit colour, the effects at the moment drawn, each screen labelled,
// and the view cut to the terminal's width.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "block_glyphs.h"
#include "board_image.h"
#include "frame_decoder.h"
#include "live_state.h"
#include "terminal_view.h"
#include "wire_bytes.h"

namespace {

// Draws known screens with RenderTerminal and reads the resulting string back to check what a
// terminal would show. The fixture builds frame bytes, decodes them and renders them to pictures,
// and it fixes one moment so that moving text stands at a known column. Parse turns coloured
// output into lines of cells and text; LitRows does the same for output without colour, where the
// shape of a block tells which LEDs are lit. A separate table checks how the drawing mode is
// chosen.
struct Cell {
    ledsim::Rgb fg, bg;
};

// One line of the output: its half-block cells and its other text.
struct TermLine {
    std::vector<Cell> cells;
    std::string text;
    ledsim::Rgb textColour;  // the foreground the text was written in
};

// Reads the view back as a terminal would: SGR colours, half blocks, text.
std::vector<TermLine> Parse(const std::string& out) {
    // One pass over the bytes, with the current colours kept across line breaks as a terminal
    // keeps them. Each '\n' opens a new entry, so output that ends its last line with one leaves a
    // final entry without cells.
    std::vector<TermLine> lines(1);
    ledsim::Rgb fg, bg;
    for (size_t i = 0; i < out.size();) {
        if (out[i] == '\x1b' && i + 1 < out.size() && out[i + 1] == '[') {
            // A control sequence ends at its first byte from '@' to '~'; digits and semicolons lie
            // below that range. If the output stops inside a sequence, end equals out.size(),
            // where a std::string reads as '\0', so no colour is set and the loop ends.
            size_t end = i + 2;
            while (end < out.size() && !(out[end] >= '@' && out[end] <= '~')) ++end;
            const std::string params = out.substr(i + 2, end - i - 2);
            if (out[end] == 'm') {
                int a = 0, r = 0, g = 0, b = 0;
                // Four numbers must match: 38;2;255;0;0 sets the foreground to red, and 48;2;...
                // sets the background. "0" and "31" yield a single match and go on to the branches
                // below.
                if (sscanf(params.c_str(), "%d;2;%d;%d;%d", &a, &r, &g, &b) == 4) {
                    const ledsim::Rgb c{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
                    (a == 38 ? fg : bg) = c;
                } else if (params == "0") {
                    fg = bg = ledsim::Rgb();
                } else if (params == "31") {
                    // The basic red carries no RGB value of its own; this one is what the report
                    // check compares textColour with.
                    fg = ledsim::Rgb{255, 0, 0};
                }
            }
            i = end + 1;
        } else if (out.compare(i, 3, "\xE2\x96\x80") == 0) {
            // The foreground paints the top half of this glyph and the background the bottom half,
            // so one cell carries two LEDs.
            lines.back().cells.push_back(Cell{fg, bg});
            i += 3;
        } else if (out[i] == '\n') {
            lines.emplace_back();
            ++i;
        } else {
            // Only the first character of a line's text decides its colour; later changes on the
            // same line are not recorded.
            if (lines.back().text.empty()) lines.back().textColour = fg;
            lines.back().text += out[i++];
        }
    }
    return lines;
}

// Goes by way of frame bytes and the decoder, so a picture is what a received V6 frame would give.
// A failed decode is reported with EXPECT because ASSERT needs a function that returns void; the
// rendering still runs.
std::shared_ptr<ledsim::ScreenPicture> Picture(const std::vector<Section>& sections, int width, int height) {
    tooltest::BlockGlyphs glyphs;
    const screen::DecodeResult d =
        screen::DecodeFrame(V6Frame(sections, static_cast<uint16_t>(width), static_cast<uint16_t>(height)));
    EXPECT_TRUE(d.ok) << d.error;
    return std::make_shared<ledsim::ScreenPicture>(ledsim::RenderScreen(d.frame, {width, height}, glyphs));
}

Section Text(const std::string& text, uint16_t y, uint8_t code, uint8_t colour) {
    Section s;
    s.text = text;
    s.yBegin = y;
    s.yEnd = static_cast<uint16_t>(y + 15);
    s.showCode = code;
    s.colour = colour;
    return s;
}

class TerminalDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        // Read once and handed to RenderTerminal as the moment drawn, so the age of the picture is
        // exactly 320 ms however slowly the test runs.
        now = std::chrono::steady_clock::now();
        ledsim::ScreenView a;
        a.label = "127.0.17.9:10000";
        a.behaviour = "answers each frame with 18 bytes";
        a.frame = 4;
        // Static "AB" in red above; "C" in green moving left below, 320 ms in: 32 LEDs to go.
        a.picture = Picture({Text("AB", 0, 1, 1), Text("C", 16, 97, 2)}, 64, 32);
        a.shownAt = now - std::chrono::milliseconds(320);
        // Reports go in at the front, so frame 4, pushed last, comes first. Both texts have a
        // second line, to show that the view prints just the first.
        a.reports.push_front(ledsim::FrameReport{3, true, "frame 3: malformed V6 frame, 9 bytes received\n  more"});
        a.reports.push_front(ledsim::FrameReport{4, false, "frame 4: V6, 121-byte frame\n  section 1"});
        // This screen gets no picture, which is the state drawn as waiting.
        ledsim::ScreenView b;
        b.label = "127.0.17.10:10000";
        b.behaviour = "reads each frame and never answers";
        screens = {a, b};
    }

    std::chrono::steady_clock::time_point now;
    std::vector<ledsim::ScreenView> screens;
    // Supplies the expected colours of unlit LEDs and bare board. Tests that pass no style rely on
    // RenderTerminal's default matching it.
    const ledsim::BoardStyle style{};
};

TEST_F(TerminalDrawing, HalfBlocksShowTwoLedRowsInTheirColours) {
    // Width 0 means no cut: the full 64 cells are expected below.
    const std::string out = ledsim::RenderTerminal(screens, now, 0);
    ASSERT_EQ(out.compare(0, 3, "\x1b[H"), 0) << "drawn from the top left, over the last drawing";
    const std::vector<TermLine> lines = Parse(out);
    ASSERT_GE(lines.size(), 17u);
    EXPECT_NE(lines[0].text.find("127.0.17.9:10000"), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].text.find("frame 4"), std::string::npos) << lines[0].text;

    const ledsim::Rgb red = ledsim::LedColour(1), green = ledsim::LedColour(2);
    for (int row = 0; row < 16; ++row) {
        const TermLine& l = lines[1 + static_cast<size_t>(row)];
        ASSERT_EQ(l.cells.size(), 64u) << "line " << row;
        for (int x = 0; x < 64; ++x) {
            // Rows 0..15: "AB" at rest in columns 0..15; rows 16..31: "C" moved to 32..39.
            const bool lit = row < 8 ? x < 16 : (x >= 32 && x < 40);
            const ledsim::Rgb want = lit ? (row < 8 ? red : green) : style.unlit;
            EXPECT_EQ(l.cells[static_cast<size_t>(x)].fg, want) << "upper LED of cell " << x << ", line " << row;
            EXPECT_EQ(l.cells[static_cast<size_t>(x)].bg, want) << "lower LED of cell " << x << ", line " << row;
        }
    }
    // The last reports, newest first, a malformed one in red.
    EXPECT_NE(lines[17].text.find("frame 4: V6, 121-byte frame"), std::string::npos) << lines[17].text;
    EXPECT_EQ(lines[17].text.find("section 1"), std::string::npos) << "only the first line of a report";
    EXPECT_NE(lines[18].text.find("frame 3: malformed"), std::string::npos) << lines[18].text;
    EXPECT_EQ(lines[18].textColour, (ledsim::Rgb{255, 0, 0}));

    // The second screen has no frame yet.
    bool labelled = false, waiting = false;
    // Searched for rather than indexed, so the check does not depend on how many lines the first
    // screen takes.
    for (const TermLine& l : lines) {
        labelled =
            labelled || l.text.find("127.0.17.10:10000  reads each frame and never answers") != std::string::npos;
        waiting = waiting || l.text.find("waiting for a frame") != std::string::npos;
    }
    EXPECT_TRUE(labelled);
    EXPECT_TRUE(waiting);
    EXPECT_EQ(out.compare(out.size() - 3, 3, "\x1b[J"), 0) << "what an older, longer drawing left below is cleared";
}

TEST_F(TerminalDrawing, OddHeightEndsOnTheBoardAndWidthIsCutToTheTerminal) {
    ledsim::ScreenView v;
    v.label = "127.0.17.11:10000";
    Section s = Text("AB", 0, 1, 4);
    // Text gave the section 16 rows; this keeps it on rows 0..2 of the 3-row board.
    s.yEnd = 2;
    v.picture = Picture({s}, 64, 3);
    v.frame = 1;
    v.shownAt = now;
    const std::vector<TermLine> lines = Parse(ledsim::RenderTerminal({v}, now, 20));
    ASSERT_GE(lines.size(), 3u);
    // Cut from 64 cells to the 20 columns passed as the width.
    ASSERT_EQ(lines[1].cells.size(), 20u);
    ASSERT_EQ(lines[2].cells.size(), 20u);
    EXPECT_EQ(lines[2].cells[0].fg, ledsim::LedColour(4));  // LED row 2
    EXPECT_EQ(lines[2].cells[0].bg, style.board);           // no LED row 3
    // The address alone has 17 characters, so a label with the frame number would not fit. Parse
    // has already dropped the escape sequences, which take no columns.
    EXPECT_LE(lines[0].text.size(), 20u);
}

TEST(TerminalMode, ColourAsColorSaysAndNoColorUnderAuto) {
    // "always" gives colour even without a terminal or with NO_COLOR set. "never" gives Monochrome
    // on a terminal and Plain elsewhere. Under "auto" the terminal is asked first, and then
    // NO_COLOR, where "no" counts just as "1" does.
    struct Case {
        const char* when;
        bool terminal;
        const char* noColor;
        ledsim::TerminalMode mode;
    } cases[] = {
        {"auto", true, nullptr, ledsim::TerminalMode::Colour},
        {"auto", true, "", ledsim::TerminalMode::Colour},
        {"auto", true, "1", ledsim::TerminalMode::Monochrome},
        {"auto", true, "no", ledsim::TerminalMode::Monochrome},
        {"auto", false, nullptr, ledsim::TerminalMode::Plain},
        {"auto", false, "1", ledsim::TerminalMode::Plain},
        {"always", false, nullptr, ledsim::TerminalMode::Colour},
        {"always", true, "1", ledsim::TerminalMode::Colour},
        {"never", true, nullptr, ledsim::TerminalMode::Monochrome},
        {"never", false, nullptr, ledsim::TerminalMode::Plain},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ledsim::ChooseTerminalMode(c.terminal, c.noColor, c.when), c.mode)
            << c.when << ", terminal " << c.terminal << ", NO_COLOR " << (c.noColor != nullptr ? c.noColor : "unset");
    }
}

// The LED rows of a drawing without colour, each cell as the two LEDs it shows: ' ', 'u', 'l' or 'b'.
std::vector<std::string> LitRows(const std::string& out) {
    // Only lines with at least one block are kept, which drops labels and reports but would drop a
    // wholly dark LED line too. Row numbers match the board here because either "AB" or "C" has
    // lit LEDs on each line.
    std::vector<std::string> rows;
    std::string row;
    bool cells = false;
    for (size_t i = 0; i < out.size();) {
        if (out.compare(i, 3, "\xE2\x96\x80") == 0 || out.compare(i, 3, "\xE2\x96\x84") == 0 ||
            out.compare(i, 3, "\xE2\x96\x88") == 0) {
            // The three glyphs share their first two UTF-8 bytes; the last one tells upper, lower
            // and full block apart.
            row += out[i + 2] == '\x80' ? 'u' : out[i + 2] == '\x84' ? 'l' : 'b';
            cells = true;
            i += 3;
        } else if (out[i] == '\x1b') {
            // A colour sequence ends in 'm', which is not looked for here, so the skip would run
            // on and swallow cells. The caller checks for such sequences before it calls this.
            const size_t end = out.find_first_of("HJK", i);  // cursor and erasure, the only sequences left
            if (end == std::string::npos) break;
            i = end + 1;
        } else if (out[i] == '\n') {
            if (cells) rows.push_back(row);
            row.clear();
            cells = false;
            ++i;
        } else {
            // Other bytes become '?', so text that strays into an LED row fails the comparisons
            // with spaces.
            row += out[i] == ' ' ? ' ' : '?';
            ++i;
        }
    }
    return rows;
}

TEST_F(TerminalDrawing, WithoutColourLitLedsAreBlocksAndNothingIsColoured) {
    const std::string mono = ledsim::RenderTerminal(screens, now, 0, style, ledsim::TerminalMode::Monochrome);
    EXPECT_EQ(mono.compare(0, 3, "\x1b[H"), 0) << "still redrawn in place";
    // Visits each escape character and finds the letter that ends its sequence; an 'm' there would
    // be a colour.
    for (size_t at = mono.find('\x1b'); at != std::string::npos; at = mono.find('\x1b', at + 1)) {
        const size_t end = mono.find_first_of("HJKm", at);
        ASSERT_NE(end, std::string::npos);
        EXPECT_NE(mono[end], 'm') << "a colour sequence at " << at;
    }
    const std::string plain = ledsim::RenderTerminal(screens, now, 0, style, ledsim::TerminalMode::Plain);
    EXPECT_EQ(plain.find('\x1b'), std::string::npos) << "no escape sequence at all";
    EXPECT_NE(plain.find("127.0.17.9:10000  answers each frame with 18 bytes  frame 4\n"), std::string::npos) << plain;
    EXPECT_NE(plain.find("  waiting for a frame\n"), std::string::npos) << plain;

    // "AB" on LED rows 0..15 in columns 0..15; "C" below it, moving in Monochrome (32..39 at 320 ms),
    // at rest in Plain (0..7): the plain drawing does not move.
    const std::vector<std::string> moving = LitRows(mono), still = LitRows(plain);
    ASSERT_GE(moving.size(), 16u);
    ASSERT_GE(still.size(), 16u);
    for (size_t r = 0; r < 16; ++r) {
        ASSERT_EQ(moving[r].size(), 64u) << "row " << r;
        ASSERT_EQ(still[r].size(), 64u) << "row " << r;
        EXPECT_EQ(moving[r].substr(16), r < 8 ? std::string(48, ' ') : moving[r].substr(16)) << "row " << r;
        if (r >= 8) {
            EXPECT_EQ(moving[r].substr(0, 32), std::string(32, ' ')) << "row " << r;
            EXPECT_EQ(moving[r].substr(40), std::string(24, ' ')) << "row " << r;
            EXPECT_EQ(still[r].substr(8), std::string(56, ' ')) << "row " << r;
        }
    }
    EXPECT_NE(moving[10].substr(32, 8), std::string(8, ' ')) << "C is drawn where it has moved";
    EXPECT_NE(still[10].substr(0, 8), std::string(8, ' ')) << "C is drawn at rest";
    EXPECT_EQ(moving[0].substr(0, 16), still[0].substr(0, 16)) << "the static line is the same in both";
}

}  // namespace
