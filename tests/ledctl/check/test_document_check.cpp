// The check of a display document: one document with one mistake each,
// against the exact line, column, path and message of every diagnostic; and
// the frame's limits, which only documents of many lines or long texts meet.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "document_check.h"

namespace {

using namespace std::string_literals;  // texts with a zero byte in them

// Two lines on a 128 x 32 V6 screen that the plugin accepts and lays out as
// they stand; every case changes one thing in it.
const char kBase[] = R"({
  "params": {
    "width": 128,
    "height": 32,
    "treatyTypeId": "trt8",
    "fontConfig": { "color": { "red": 255, "green": 0, "blue": 0 } },
    "showConfig": { "showMode": 1, "horAlign": 0 },
    "contents": [
      {
        "triggerShow": {
          "tagTexts": [ { "column": 1, "tagText": "AB" } ],
          "fontConfig": { "color": { "red": 0, "green": 255, "blue": 0 }, "size": 16 },
          "showConfig": { "showMode": 1, "horAlign": 0 },
          "textArea": { "x": 0, "y": 0, "regionWidth": 64, "regionHeight": 16 }
        }
      },
      {
        "triggerShow": {
          "tagTexts": [ { "column": 1, "tagText": "CD" } ],
          "fontConfig": { "size": 16 },
          "textArea": { "x": 64, "y": 16, "regionWidth": 64, "regionHeight": 16 }
        }
      }
    ]
  }
}
)";

// "LINE:COL: severity: PATH: message" of every diagnostic, in order.
std::vector<std::string> Diagnostics(const std::string& text) {
    // Entries keep the order in which CheckDocument lists the diagnostics, and the tests compare
    // whole vectors, so a change in that order fails a case just as a changed message does.
    std::vector<std::string> out;
    // The range is a member of a temporary CheckResult. Binding it directly in the loop head
    // extends the temporary's life to the end of the loop; going through a function that returns a
    // reference would not.
    for (const ledctl::Diagnostic& d : ledctl::CheckDocument(text).diagnostics) {
        // With an empty file name the formatted line still begins with the separator that would
        // follow the name, so the first character is cut and the rest starts at the line number,
        // as in "3:5: error: params.width: ...".
        out.push_back(ledctl::FormatDiagnostic("", d).substr(1));
    }
    // An accepted document without remarks gives an empty vector, which is what the base document
    // and the EscapedCharacter case expect.
    return out;
}

// One edit of kBase and the full list of diagnostics it must cause. The table fills this struct by
// position, so the order of the fields is part of its format: a field added in the middle shifts
// the meaning of every row.
struct CheckCase {
    // Becomes the last part of the test's name through the lambda at the end of the table.
    // GoogleTest accepts only letters, digits and underscores there, and two rows with the same
    // name make the registration fail.
    const char* name;
    // The match must include enough of its surroundings to be unique. The text "size": 16 stands
    // in both lines of the base, so the cases for the first line search for 255, "blue": 0 },
    // "size": 16 instead, which only its green colour precedes.
    std::string find;     // text of the base document, exactly once; empty: the document is replace
    // A std::string rather than a char pointer, so that it can hold a zero byte; such rows need
    // the s suffix, or the text would end at that byte. Rows with a hex escape before the letter B
    // split the literal in two, because B is itself a hex digit and would be read as part of the
    // escape.
    std::string replace;  // what takes its place
    std::vector<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CheckCase. Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

// The fixture has no state of its own; it only ties the parameter type to the test body, and each
// row of the table runs as a separate test with a fresh document.
class DocumentCheck : public ::testing::TestWithParam<CheckCase> {};

// This guards the whole table: a remark on the unchanged base would also turn up in the rows that
// edit it, and their expected lists name only what the edit causes. If many rows fail together,
// look at this test first.
TEST(DocumentCheckBase, HasNothingToReport) { EXPECT_EQ(Diagnostics(kBase), std::vector<std::string>()); }

TEST_P(DocumentCheck, ReportsTheMistakeWhereItIs) {
    const CheckCase& c = GetParam();
    // Stands as it is when find is empty: the row then brings a whole document, as RootArray,
    // RowWithoutRoom and NoTextAtAll do for shapes that one edit of the base cannot reach.
    std::string doc = c.replace;
    // An empty search text has to be kept out of this branch, since it would match at position 0
    // and again at 1, and the uniqueness check below would reject it.
    if (!c.find.empty()) {
        // A fresh copy for each row, so no edit carries over into another case.
        doc = kBase;
        const size_t at = doc.find(c.find);
        // This must be an ASSERT, which leaves the test at once: replacing at npos would throw
        // std::out_of_range and hide that the row's search text no longer matches kBase, the usual
        // result of editing the base.
        ASSERT_NE(at, std::string::npos);
        // The second search starts one character behind the first match, so it also sees a match
        // that overlaps it. A text found twice would put the mistake in whichever place comes
        // first, and the expected path could then name the wrong line.
        ASSERT_EQ(doc.find(c.find, at + 1), std::string::npos) << "the text to change is not unique";
        // Works with the lengths of both strings, not with terminators, so a zero byte in the
        // replacement reaches the checker as part of the document.
        doc.replace(at, c.find.size(), c.replace);
    }
    // Comparing the complete list also catches extra remarks. KeyGivenTwice shows why that
    // matters: the second width, 64, brings its own warning at 3:19 and also makes the second
    // line's x of 64 an error at 21:25, because the last value counts as the screen's width.
    EXPECT_EQ(Diagnostics(doc), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(OneMistakeEach, DocumentCheck, ::testing::ValuesIn(std::vector<CheckCase>{
    {"WidthAsText", "\"width\": 128", "\"width\": \"128\"",
     {
          "3:5: error: params.width: must be an integer, not a string (\"128\"); "
          "the plugin refuses the document (code 0x04335385)"}},
    {"WidthFraction", "\"width\": 128", "\"width\": 128.5",
     {
          "3:5: error: params.width: must be an integer, not a fraction (128.5); "
          "the plugin refuses the document (code 0x04335385)"}},
    {"WidthBeyond32Bits", "\"width\": 128", "\"width\": 3000000000",
     {
          "3:5: error: params.width: must be an integer, not a number beyond the 32-bit range (3000000000); "
          "the plugin refuses the document (code 0x04335385)"}},
    {"HeightMissing", "    \"height\": 32,\n", "",
     {
          "2:13: error: params.height: missing; "
          "the plugin refuses the document (code 0x04335385)"}},
    {"TreatyTypeIdNumber", "\"treatyTypeId\": \"trt8\"", "\"treatyTypeId\": 8",
     {
          "5:5: error: params.treatyTypeId: must be a string, not an integer (8); "
          "the plugin refuses the document (code 0x04335017)"}},
    {"ContentsMisspelt", "\"contents\": [", "\"content\": [",
     {
          "2:13: error: params.contents: missing; "
          "the plugin refuses the document (code 0x04335017)",
          "8:5: warning: params.content: unknown key, ignored by the plugin; did you mean contents?"}},
    {"ContentsNotArray", "\"contents\": [", "\"contents\": 5, \"x\": [",
     {
          "8:5: error: params.contents: must be an array, not an integer (5); "
          "the plugin refuses the document (code 0x04335017)",
          "8:20: warning: params.x: unknown key, ignored by the plugin; x belongs in params.contents[].triggerShow.textArea"}},
    {"LineNotObject", "      {\n        \"triggerShow\": {\n          \"tagTexts\": [ { \"column\": 1, \"tagText\": \"CD\" } ],", "      7, {\n        \"triggerShow\": {\n          \"tagTexts\": [ { \"column\": 1, \"tagText\": \"CD\" } ],",
     {
          "17:7: error: params.contents[1]: must be an object, not an integer (7); "
          "the plugin refuses the document (code 0x04335017)"}},
    {"TriggerShowNotObject", "        \"triggerShow\": {\n          \"tagTexts\": [ { \"column\": 1, \"tagText\": \"CD\" } ],", "        \"triggerShow\": [], \"x\": {\n          \"tagTexts\": [ { \"column\": 1, \"tagText\": \"CD\" } ],",
     {
          "18:9: error: params.contents[1].triggerShow: must be an object, not an array; "
          "the plugin refuses the document (code 0x04335017)",
          "18:28: warning: params.contents[1].x: unknown key, ignored by the plugin; x belongs in params.contents[].triggerShow.textArea"}},
    {"TagTextMisspelt", "\"tagText\": \"AB\"", "\"tagTxt\": \"AB\"",
     {
          "11:25: error: params.contents[0].triggerShow.tagTexts[0].tagText: missing; "
          "the plugin refuses the document (code 0x04335017)",
          "11:40: warning: params.contents[0].triggerShow.tagTexts[0].tagTxt: unknown key, ignored by the plugin; did you mean tagText?"}},
    {"TagTextNumber", "\"tagText\": \"AB\"", "\"tagText\": 128",
     {
          "11:40: error: params.contents[0].triggerShow.tagTexts[0].tagText: must be a string, not an integer (128); "
          "the plugin refuses the document (code 0x04335017)"}},
    {"FieldNotObject", "[ { \"column\": 1, \"tagText\": \"AB\" } ]", "[ \"AB\" ]",
     {
          "11:25: error: params.contents[0].triggerShow.tagTexts[0]: must be an object with column and tagText, not a string (\"AB\"); "
          "the plugin refuses the document (code 0x04335385)"}},
    {"ColumnZero", "{ \"column\": 1, \"tagText\": \"AB\" }", "{ \"column\": 0, \"tagText\": \"AB\" }",
     {
          "11:27: error: params.contents[0].triggerShow.tagTexts[0].column: 0 is outside 1 to 461; "
          "the plugin refuses the document (code 0x04335385)"}},
    {"ColumnMissing", "{ \"column\": 1, \"tagText\": \"AB\" }", "{ \"tagText\": \"AB\" }",
     {
          "11:25: error: params.contents[0].triggerShow.tagTexts[0].column: missing; "
          "the plugin refuses the document (code 0x04335385)"}},
    {"TagTextsNotArray", "\"tagTexts\": [ { \"column\": 1, \"tagText\": \"AB\" } ]", "\"tagTexts\": \"AB\"",
     {
          "11:11: error: params.contents[0].triggerShow.tagTexts: must be an array, not a string (\"AB\"); "
          "the plugin refuses the document (code 0x04335017)"}},
    {"ColourComponentText", "\"red\": 0, \"green\": 255", "\"red\": 0, \"green\": \"255\"",
     {
          "12:48: error: params.contents[0].triggerShow.fontConfig.color.green: must be an integer, not a string (\"255\"); "
          "the plugin refuses the document (code 0x04335385)"}},
    {"SizeAsText", "255, \"blue\": 0 }, \"size\": 16", "255, \"blue\": 0 }, \"size\": \"16\"",
     {
          "12:75: error: params.contents[0].triggerShow.fontConfig.size: must be an integer, not a string (\"16\"); "
          "the plugin refuses the document (code 0x04335385)"}},
    {"AreaNotObject", "\"textArea\": { \"x\": 64, \"y\": 16, \"regionWidth\": 64, \"regionHeight\": 16 }", "\"textArea\": [ 64, 16, 64, 16 ]",
     {
          "21:11: error: params.contents[1].triggerShow.textArea: must be an object, not an array; "
          "the plugin refuses the document (code 0x04335017)"}},
    {"NotJson", "    \"height\": 32,", "    \"height\": 32",
     {
          "5:5: error: not JSON: missing ',' or '}' in object declaration; "
          "the plugin refuses the document (code 0x04335385)"}},
    {"RootArray", "", "[ { \"params\": {} } ]",
     {
          "1:1: error: the document must be an object, not an array; "
          "the plugin refuses the document (code 0x04335017)"}},
    {"ByteOrderMark", "{\n  \"params\"", "\xEF\xBB\xBF{\n  \"params\"",
     {
          "1:1: error: byte-order mark at the start: the plugin refuses the document"}},
    {"EuroSign", "\"tagText\": \"AB\"", "\"tagText\": \"A\xE2\x82\xAC" "B\"",
     {
          "11:53: error: params.contents[0].triggerShow.tagTexts[0].tagText: '\xE2\x82\xAC' (U+20AC), character 2 of the text, has no GB2312 code; "
          "the plugin cuts the document here and refuses it"}},
    {"IllFormedByte", "\"tagText\": \"AB\"", "\"tagText\": \"A\xC3" "B\"",
     {
          "11:53: error: params.contents[0].triggerShow.tagTexts[0].tagText: byte 0xC3, character 2 of the text, is not UTF-8; "
          "the plugin cuts the document here and refuses it"}},
    {"LoneC1Byte", "\"tagText\": \"AB\"", "\"tagText\": \"A\x85" "B\"",
     {
          "11:53: error: params.contents[0].triggerShow.tagTexts[0].tagText: byte 0x85, character 2 of the text, is not UTF-8; "
          "the plugin cuts the document here and refuses it"}},
    {"ZeroByte", "\"tagText\": \"AB\"", "\"tagText\": \"A\x00" "B\""s,
     {
          "11:53: error: params.contents[0].triggerShow.tagTexts[0].tagText: a zero byte, character 2 of the text, ends the document; "
          "the plugin reads no further and refuses it"}},
    {"SizeMisspelt", "255, \"blue\": 0 }, \"size\": 16", "255, \"blue\": 0 }, \"szie\": 16",
     {
          "12:25: error: params.contents[0].triggerShow.fontConfig.size: missing, so the line has no font size; "
          "the plugin refuses the document (code 0x04335385)",
          "12:75: warning: params.contents[0].triggerShow.fontConfig.szie: unknown key, ignored by the plugin; did you mean size?"}},
    {"FontTooSmall", "255, \"blue\": 0 }, \"size\": 16", "255, \"blue\": 0 }, \"size\": 1",
     {
          "12:75: error: params.contents[0].triggerShow.fontConfig.size: font size 1 is below 2; "
          "the plugin refuses the document (code 0x04335385)"}},
    {"AreaTooNarrow", "\"x\": 0, \"y\": 0, \"regionWidth\": 64", "\"x\": 0, \"y\": 0, \"regionWidth\": 13",
     {
          "14:41: error: params.contents[0].triggerShow.textArea.regionWidth: 13 is too narrow for font size 16, which needs at least 14; "
          "the plugin refuses the document (code 0x04335385)"}},
    {"AreaTooLow", "\"regionWidth\": 64, \"regionHeight\": 16 }\n        }\n      },", "\"regionWidth\": 64, \"regionHeight\": 13 }\n        }\n      },",
     {
          "14:60: error: params.contents[0].triggerShow.textArea.regionHeight: 13 is too low for font size 16, which needs at least 14; "
          "the plugin refuses the document (code 0x04335385)"}},
    {"RegionWidthMissing", "\"x\": 0, \"y\": 0, \"regionWidth\": 64, ", "\"x\": 0, \"y\": 0, ",
     {
          "14:23: error: params.contents[0].triggerShow.textArea.regionWidth: missing, and 0 is too narrow for font size 16, which needs at least 14; "
          "the plugin refuses the document (code 0x04335385)"}},
    {"StartRightOfScreen", "\"x\": 64, \"y\": 16", "\"x\": 128, \"y\": 16",
     {
          "21:25: error: params.contents[1].triggerShow.textArea.x: 128 is at or beyond the screen's right edge (width 128); "
          "the plugin refuses the document (code 0x04335385)"}},
    {"StartBelowScreen", "\"x\": 64, \"y\": 16", "\"x\": 64, \"y\": 32",
     {
          "21:34: error: params.contents[1].triggerShow.textArea.y: 32 is at or below the screen's bottom edge (height 32); "
          "the plugin refuses the document (code 0x04335385)"}},
    {"StartLeftOfScreen", "\"x\": 0, \"y\": 0", "\"x\": -8, \"y\": 0",
     {
          "14:25: error: params.contents[0].triggerShow.textArea.x: -8 is left of the screen; "
          "the plugin refuses the document (code 0x04335385)"}},
    {"StartAboveScreen", "\"x\": 0, \"y\": 0", "\"x\": 0, \"y\": -1",
     {
          "14:33: error: params.contents[0].triggerShow.textArea.y: -1 is above the screen; "
          "the plugin refuses the document (code 0x04335385)"}},
    {"ScreenWithoutColumns", "\"width\": 128", "\"width\": 0",
     {
          "3:5: error: params.width: 0 leaves no column for a line; "
          "the plugin refuses the document (code 0x04335385)"}},
    {"LineWithoutText", "          \"tagTexts\": [ { \"column\": 1, \"tagText\": \"CD\" } ],\n", "",
     {
          "18:24: error: params.contents[1].triggerShow: no text, next to lines with text; "
          "the plugin refuses the document (code 0x04335385)"}},
    {"RowWithoutRoom", "", "{ \"params\": { \"width\": 124, \"height\": 16, \"treatyTypeId\": \"trt8\", \"fontConfig\": { \"color\": { \"red\": 255 } }, \"showConfig\": { \"showMode\": 1 },\n  \"contents\": [ { \"triggerShow\": { \"tagTexts\": [ { \"column\": 1, \"tagText\": \"C\\nD\" } ], \"fontConfig\": { \"size\": 16 },\n    \"textArea\": { \"x\": 120, \"y\": 0, \"regionWidth\": 16, \"regionHeight\": 16 } } } ] } }",
     {
          "3:19: error: params.contents[0].triggerShow.textArea.x: from x 120 the area keeps 4 columns before the screen's right edge, less than a character of font size 16, and its text breaks lines; "
          "the plugin refuses the document (code 0x04335385)"}},
    {"UnknownKeyNearMiss", "          \"showConfig\": { \"showMode\": 1, \"horAlign\": 0 },", "          \"showConfig\": { \"showMode\": 1, \"horalign\": 0 },",
     {
          "13:42: warning: params.contents[0].triggerShow.showConfig.horalign: unknown key, ignored by the plugin; did you mean horAlign?"}},
    {"UnknownKeyElsewhere", "\"fontConfig\": { \"color\": { \"red\": 255, \"green\": 0, \"blue\": 0 } }", "\"fontConfig\": { \"color\": { \"red\": 255, \"green\": 0, \"blue\": 0 }, \"size\": 16 }",
     {
          "6:69: warning: params.fontConfig.size: unknown key, ignored by the plugin; size belongs in params.contents[].triggerShow.fontConfig"}},
    {"UnknownKeyFarOff", "    \"width\": 128,", "    \"width\": 128, \"brightness\": 3,",
     {
          "3:19: warning: params.brightness: unknown key, ignored by the plugin"}},
    {"ColourFallsBackToDefault", "\"red\": 0, \"green\": 255, \"blue\": 0", "\"red\": 0, \"green\": 254, \"blue\": 0",
     {
          "12:36: warning: params.contents[0].triggerShow.fontConfig.color: (0, 254, 0) is none of red, green, blue and yellow; "
          "the plugin uses params.fontConfig.color instead"}},
    {"DefaultColourNone", "\"red\": 255, \"green\": 0, \"blue\": 0 } }", "\"red\": 255, \"green\": 255, \"blue\": 255 } }",
     {
          "6:30: warning: params.fontConfig.color: (255, 255, 255) is none of red, green, blue and yellow; lines without a colour of their own get colour code 0"}},
    {"NoColourAnywhere", "    \"fontConfig\": { \"color\": { \"red\": 255, \"green\": 0, \"blue\": 0 } },\n", "",
     {
          "19:25: warning: params.contents[1].triggerShow.fontConfig.color: missing, and params.fontConfig.color gives none either; "
          "the plugin sends colour code 0"}},
    {"ShowModeWithoutCode", "          \"showConfig\": { \"showMode\": 1, \"horAlign\": 0 },", "          \"showConfig\": { \"showMode\": 7, \"horAlign\": 0 },",
     {
          "13:27: warning: params.contents[0].triggerShow.showConfig.showMode: show mode 7 (snow) has no code on the screens; "
          "the plugin sends show code 0"}},
    {"ShowModeCut", "          \"showConfig\": { \"showMode\": 1, \"horAlign\": 0 },", "          \"showConfig\": { \"showMode\": 257, \"horAlign\": 0 },",
     {
          "13:27: warning: params.contents[0].triggerShow.showConfig.showMode: 257 does not fit the field's 8 bits; "
          "the plugin keeps 1 (static)"}},
    {"NoShowModeAnywhere", "    \"showConfig\": { \"showMode\": 1, \"horAlign\": 0 },\n    \"contents\"", "    \"contents\"",
     {
          "17:24: warning: params.contents[1].triggerShow.showConfig.showMode: no show mode here or in params.showConfig.showMode; "
          "the plugin sends show code 0"}},
    {"AlignmentUnknown", "          \"showConfig\": { \"showMode\": 1, \"horAlign\": 0 },", "          \"showConfig\": { \"showMode\": 1, \"horAlign\": 3 },",
     {
          "13:42: warning: params.contents[0].triggerShow.showConfig.horAlign: 3 is none of 0 (left), 1 (centre) and 2 (right); "
          "the plugin aligns the line left"}},
    {"AlignmentOfMovingText", "          \"showConfig\": { \"showMode\": 1, \"horAlign\": 0 },", "          \"showConfig\": { \"showMode\": 16, \"horAlign\": 1 },",
     {
          "13:43: warning: params.contents[0].triggerShow.showConfig.horAlign: only static lines (show mode 1) are aligned; "
          "the plugin draws this one from its area's left edge"}},
    {"CentredOutOfArea", "          \"fontConfig\": { \"size\": 16 },", "          \"fontConfig\": { \"size\": 16 }, \"showConfig\": { \"horAlign\": 1 },",
     {
          "20:57: warning: params.contents[1].triggerShow.showConfig.horAlign: centring puts the text at x 24, outside its area (x 64 to 127); "
          "the plugin counts the aligned start from the screen's left edge"}},
    {"DefaultAlignmentWithoutEffect", "\"horAlign\": 0 },\n    \"contents\"", "\"horAlign\": 1 },\n    \"contents\"",
     {
          "7:36: warning: params.showConfig.horAlign: has no effect; "
          "the plugin aligns a line without a horAlign of its own left"}},
    {"TextDoesNotFit", "\"tagText\": \"AB\"", "\"tagText\": \"ABCDEFGHIJK\"",
     {
          "11:23: warning: params.contents[0].triggerShow.tagTexts: the text takes 2 rows of 8 bytes, the area shows 1; the screen leaves the last 3 bytes out"}},
    {"CharacterOnTwoRows", "\"tagText\": \"AB\" } ],\n          \"fontConfig\": { \"color\": { \"red\": 0, \"green\": 255, \"blue\": 0 }, \"size\": 16 },\n          \"showConfig\": { \"showMode\": 1, \"horAlign\": 0 },\n          \"textArea\": { \"x\": 0, \"y\": 0, \"regionWidth\": 64, \"regionHeight\": 16 }", "\"tagText\": \"A\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xE4\xBD\x93\" } ],\n          \"fontConfig\": { \"color\": { \"red\": 0, \"green\": 255, \"blue\": 0 }, \"size\": 16 },\n          \"showConfig\": { \"showMode\": 1, \"horAlign\": 0 },\n          \"textArea\": { \"x\": 0, \"y\": 0, \"regionWidth\": 64, \"regionHeight\": 32 }",
     {
          "11:23: warning: params.contents[0].triggerShow.tagTexts: '\xE4\xBD\x93' falls on two rows (its bytes end row 1 and begin row 2); the screen draws it in two halves"}},
    {"WidthCutOnTheWire", "\"width\": 128", "\"width\": 70000",
     {
          "3:5: warning: params.width: 70000 does not fit the field's 16 bits; the screen is told 4464"}},
    {"TreatyTypeIdCase", "\"treatyTypeId\": \"trt8\"", "\"treatyTypeId\": \"TRT8\"",
     {
          "5:5: warning: params.treatyTypeId: \"TRT8\" is not \"trt8\" (letter case and blanks count); "
          "the plugin takes the screen for a V5 one"}},
    {"EmptyTagTexts", "[ { \"column\": 1, \"tagText\": \"AB\" } ]", "[]",
     {
          "11:23: error: params.contents[0].triggerShow.tagTexts: no text, next to lines with text; "
          "the plugin refuses the document (code 0x04335385)"}},
    {"NoTextAtAll", "", "{ \"params\": { \"width\": 64, \"height\": 16, \"treatyTypeId\": \"trt8\", \"contents\": [] } }",
     {
          "1:78: warning: params.contents: no line carries text; "
          "the plugin accepts the document and sends nothing"}},
    {"ZeroByteAfterTheDocument", "  }\n}\n", "  }\n}\n\x00"s,
     {
          "27:1: warning: a zero byte after the end of the document; "
          "the plugin ignores it"}},
    {"ColumnTaken", "{ \"column\": 1, \"tagText\": \"AB\" }", "{ \"column\": 1, \"tagText\": \"AB\" }, { \"column\": 1, \"tagText\": \"Z\" }",
     {
          "11:61: warning: params.contents[0].triggerShow.tagTexts[1].column: column 1 is taken by params.contents[0].triggerShow.tagTexts[0]; "
          "the plugin shows that text, not this one"}},
    {"EscapedCharacter", "\"tagText\": \"AB\"", "\"tagText\": \"\\u4E2D\"",
     {}},
    {"EscapedCharacterWithoutCode", "\"tagText\": \"AB\"", "\"tagText\": \"A\\u20AC\"",
     {
          "11:53: error: params.contents[0].triggerShow.tagTexts[0].tagText: '\xE2\x82\xAC' (U+20AC), written \\u20AC, character 2 of the text, has no GB2312 code; "
          "the plugin cuts the document here and refuses it"}},
    {"EscapedLoneSurrogate", "\"tagText\": \"AB\"", "\"tagText\": \"A\\uD83D\"",
     {
          "11:53: error: params.contents[0].triggerShow.tagTexts[0].tagText: \\uD83D, character 2 of the text, is a lone surrogate, not a character; "
          "the plugin cuts the document here and refuses it"}},
    {"KeyGivenTwice", "    \"width\": 128,", "    \"width\": 128, \"width\": 64,",
     {
          "3:19: warning: params.width: key given twice; "
          "the plugin uses the last value",
          "21:25: error: params.contents[1].triggerShow.textArea.x: 64 is at or beyond the screen's right edge (width 64); "
          "the plugin refuses the document (code 0x04335385)"}},
    {"TextAfterTheDocument", "  }\n}\n", "  }\n}\n}\n",
     {
          "27:1: warning: text after the end of the document; "
          "the plugin ignores it"}},
    {"TreatyTypeIdUnknown", "\"treatyTypeId\": \"trt8\"", "\"treatyTypeId\": \"V6\"",
     {
          "5:5: warning: params.treatyTypeId: \"V6\" is no protocol type the plugin knows; it takes the screen for a V5 one (\"T1\"), and a V6 screen is \"trt8\""}},
    {"AreasOverlap", "\"x\": 64, \"y\": 16", "\"x\": 32, \"y\": 8",
     {
          "21:23: warning: params.contents[1].triggerShow.textArea: its area on the screen, (32,8)-(95,23), overlaps that of params.contents[0], (0,0)-(63,15); the screen draws the two over each other"}},
    {"Comment", "    \"width\": 128,", "    \"width\": 128, // the screen",
     {
          "3:19: warning: params: a comment: the plugin reads past it, but it is not JSON, and other JSON tools refuse the document"}},
    {"TrailingComma", "\"blue\": 0 } }", "\"blue\": 0, } }",
     {
          "6:65: warning: params.fontConfig.color: a comma before the closing bracket: the plugin reads past it, but it is not JSON, and other JSON tools refuse the document"}},
    {"LatinLetterDrawnFullWidth", "\"tagText\": \"AB\"", "\"tagText\": \"Caf\xC3\xA9\"",
     {
          "11:40: warning: params.contents[0].triggerShow.tagTexts[0].tagText: '\xC3\xA9' is drawn full-width, as wide as a hanzi: GB2312 has it in no narrow form; its letter without the mark stays narrow"}},
    {"AreaWidthMeantRegionWidth", "\"x\": 0, \"y\": 0, \"regionWidth\": 64", "\"x\": 0, \"y\": 0, \"width\": 64",
     {
          "14:23: error: params.contents[0].triggerShow.textArea.regionWidth: missing, and 0 is too narrow for font size 16, which needs at least 14; "
          "the plugin refuses the document (code 0x04335385)",
          "14:41: warning: params.contents[0].triggerShow.textArea.width: unknown key, ignored by the plugin; did you mean regionWidth?"}},
    {"LineFontOutsideTriggerShow", "      {\n        \"triggerShow\": {\n          \"tagTexts\": [ { \"column\": 1, \"tagText\": \"CD\" } ],", "      {\n        \"fontConfig\": { \"size\": 16 },\n        \"triggerShow\": {\n          \"tagTexts\": [ { \"column\": 1, \"tagText\": \"CD\" } ],",
     {
          "18:9: warning: params.contents[1].fontConfig: unknown key, ignored by the plugin; fontConfig belongs in params.contents[].triggerShow"}},
    {"StartSnapped", "\"x\": 0, \"y\": 0", "\"x\": -3, \"y\": 0",
     {
          "14:25: warning: params.contents[0].triggerShow.textArea.x: -3 is left of the screen; "
          "the plugin snaps it to 0"}},
}), [](const ::testing::TestParamInfo<CheckCase>& i) { return std::string(i.param.name); });
// clang-format on

// Every problem in one run: a missing key that refuses the document, and a
// line that could not be laid out behind it.
TEST(DocumentCheckAll, ReportsEveryRefusalInOneRun) {
    // Two mistakes are put into one copy of the base, which the table cannot do, since each of its
    // rows makes a single edit.
    std::string doc = kBase;
    doc.replace(doc.find("    \"treatyTypeId\": \"trt8\",\n"), std::string("    \"treatyTypeId\": \"trt8\",\n").size(),
                "");
    // The long search text only picks the place. Both areas have the same width and height, but
    // only the first is followed by a closing brace with a comma, since another entry comes after
    // it. The length passed on covers just the regionWidth member, so the height and the braces
    // stay.
    doc.replace(doc.find("\"regionWidth\": 64, \"regionHeight\": 16 }\n        }\n      },"),
                std::string("\"regionWidth\": 64, ").size(), "");
    // The result is needed as a whole here, because Diagnostics gives only the formatted lines and
    // drops the verdict, the code and the intake refusal.
    const ledctl::CheckResult r = ledctl::CheckDocument(doc);
    EXPECT_FALSE(r.accepted);
    // The two mistakes carry different codes, 0x04335017 for the missing treatyTypeId and
    // 0x04335385 for the area, so this shows that the code of the result belongs to the first of
    // them.
    EXPECT_EQ(r.code, "0x04335017");
    // The missing key must not end the check: the area's fault is still found and listed with its
    // own code. Both positions are the opening brace of the object without the key, params at 2:13
    // and textArea at 13:23.
    EXPECT_EQ(Diagnostics(doc),
              (std::vector<std::string>{
                  "2:13: error: params.treatyTypeId: missing; the plugin refuses the document (code 0x04335017)",
                  "13:23: error: params.contents[0].triggerShow.textArea.regionWidth: missing, and 0 is too narrow for "
                  "font size 16, which needs at least 14; the plugin refuses the document (code 0x04335385)"}));
    // Has to stop the test when there is no refusal, because the next check reads through the
    // pointer.
    ASSERT_NE(r.IntakeRefusal(), nullptr);
    // The area's fault is an error too, but the refusal asked for is the missing key, the one
    // whose code the result carries.
    EXPECT_EQ(r.IntakeRefusal()->path, "params.treatyTypeId") << "the refusal the plugin stops at";
}

// A document of n one-line texts, each in an area of its own that holds it:
// short texts in a grid of 64 x 16 cells, long ones each on a 1024 x 16 row
// of a screen as tall as they need; V5 or V6.
std::string ManyLines(size_t n, const std::string& text, bool v6) {
    // A 64-column cell holds 8 bytes at font size 16, one byte for each 8 columns, so 8 is the
    // longest text that still fits a grid cell. The size is in bytes, which equals characters only
    // for ASCII texts.
    const bool grid = text.size() <= 8;
    // Sixteen cells of 64 columns fill the 1024 of a row, so the grid needs n / 16 rounded up: 16
    // lines give 31 / 16 = 1 row, 17 give 32 / 16 = 2. Long texts take one row each.
    const size_t rows = grid ? (n + 15) / 16 : n;
    // The screen is at least 4 rows, 64 pixels, high and grows beyond that with the lines, so that
    // no area starts below its edge; such an error would mix with the frame's remarks. The default
    // colour and show mode are set because a line without either would draw a warning. The text
    // goes in unescaped, so it must not contain quotes, backslashes or control characters.
    std::string doc = "{\"params\":{\"width\":1024,\"height\":" + std::to_string(16 * (rows > 4 ? rows : 4)) +
                      ",\"treatyTypeId\":\"" + std::string(v6 ? "trt8" : "T1") +
                      "\",\"fontConfig\":{\"color\":{\"red\":255}},\"showConfig\":{\"showMode\":1},\"contents\":[";
    for (size_t i = 0; i < n; ++i) {
        const size_t x = grid ? 64 * (i % 16) : 0;
        const size_t y = grid ? 16 * (i / 16) : 16 * i;
        // Placed before each line but the first, because a comma left in front of the closing
        // bracket is reported as a warning of its own.
        if (i > 0) doc += ",";
        // Show mode 16 is a moving one. A static text longer than its area draws a warning, and a
        // 1024-column row holds only 128 bytes at size 16, while the tests below use up to 463.
        // The key "size":16 occurs once in each line, and the tests rely on that when they search
        // backwards for it to change the last line only. No colour is given, so the red default
        // applies.
        doc += "{\"triggerShow\":{\"tagTexts\":[{\"column\":1,\"tagText\":\"" + text +
               "\"}],\"showConfig\":{\"showMode\":16},\"fontConfig\":{\"size\":16},\"textArea\":{\"x\":" +
               std::to_string(x) + ",\"y\":" + std::to_string(y) + ",\"regionWidth\":" + (grid ? "64" : "1024") +
               ",\"regionHeight\":16}}}";
    }
    return doc + "]}}";
}

// Where a diagnostic is does not matter here; what it says about which line does.
std::vector<std::string> Messages(const std::string& text) {
    // Leaves out line and column, which would say little in a document without line breaks, and
    // the severity as well. A test that cares whether a remark is an error has to look at the
    // result itself.
    std::vector<std::string> out;
    for (const ledctl::Diagnostic& d : ledctl::CheckDocument(text).diagnostics) {
        // The path names the line by its index from 0, so contents[18] is the 19th line.
        out.push_back(d.path + ": " + d.message);
    }
    return out;
}

// A section takes 26 bytes and its text, and needs 28 free to be placed. Seventeen lines leave 487
// - 459 = 28, just enough for the 18th; after it 1 byte is left and the 19th is dropped. The text
// budget plays no part: 19 * 20 + 1 + 19 = 400 stays under 486.
TEST(DocumentCheckFrame, V5DropsTheLineThatFindsNoRoom) {
    // 27-byte sections: the 18th ends at 486, the 19th finds fewer than 28 bytes.
    EXPECT_EQ(Messages(ManyLines(19, "A", false)),
              std::vector<std::string>{"params.contents[18]: the V5 frame has no room left for this line (its sections "
                                       "share 487 bytes); the plugin drops it"});
    // The other side of the limit: one line fewer fits completely and must give no remark, not
    // even a warning that the frame is nearly full.
    EXPECT_EQ(Messages(ManyLines(18, "A", false)), std::vector<std::string>());
}

// Three documents with a font size of 1 in the last line, which refuses a document as soon as that
// line is laid out. They differ only in whether the sender gets that far: V5 with 20 lines does
// not, V5 with 19 does, and V6 with 20 does.
TEST(DocumentCheckFrame, AV5LineAfterTheOneThatFindsNoRoomIsNeverLaidOut) {
    // The sender lays the 19th line out, finds no room for its section and
    // stops, so the faults of the 20th cannot refuse the document, as the
    // plugin's own verdict says; a V6 sender reaches it.
    std::string doc = ManyLines(20, "A", false);
    // The search from the end finds the 20th line, since each line holds this text once and
    // nothing behind the last one repeats it.
    const size_t last = doc.rfind("\"size\":16");
    // Size 1 is below the smallest allowed, 2, so this would be an error in a line that is laid
    // out.
    doc.replace(last, std::string("\"size\":16").size(), "\"size\":1");
    const ledctl::CheckResult result = ledctl::CheckDocument(doc);
    // The fault in the 20th line must not count against the document, because the sender stopped
    // one line earlier.
    EXPECT_TRUE(result.accepted);
    // The count in the message covers the lines behind the dropped one: of 20 lines the 19th is
    // dropped and 1 follows. The fault in that line must not be mentioned at all.
    EXPECT_EQ(Messages(doc),
              std::vector<std::string>{"params.contents[18]: the V5 frame has no room left for this line (its sections "
                                       "share 487 bytes); the plugin drops it and the 1 after it"});
    // Messages does not show severities, so an error with the expected wording would pass the
    // comparison above. The message is printed to tell which remark was raised too high.
    for (const ledctl::Diagnostic& d : result.diagnostics) EXPECT_NE(d.severity, ledctl::Severity::Error) << d.message;

    // The 19th line is laid out before its section finds no room: its faults refuse.
    std::string reached = ManyLines(19, "A", false);
    // With 19 lines the last is the very one that finds no room. Layout comes before the search
    // for room, so here the same fault refuses the document.
    reached.replace(reached.rfind("\"size\":16"), std::string("\"size\":16").size(), "\"size\":1");
    EXPECT_FALSE(ledctl::CheckDocument(reached).accepted);

    // The same 20 lines for a V6 screen. Their sections also pass what the frame carries, but that
    // does not end the layout, so the faulty last line is still reached.
    std::string v6 = ManyLines(20, "A", true);
    v6.replace(v6.rfind("\"size\":16"), std::string("\"size\":16").size(), "\"size\":1");
    const ledctl::CheckResult v6Result = ledctl::CheckDocument(v6);
    EXPECT_FALSE(v6Result.accepted);
    // The refusal must come with at least one error that explains it, not just with a verdict.
    EXPECT_GT(v6Result.Errors(), 0u);
}

// The V6 limit lies inside a section, not between two: the 16 sections leave 457 - 432 = 25 bytes,
// one fewer than the 26 in front of a text. The 17th line therefore keeps 0 of its 1 byte, and the
// 18th gets no remark of its own because the message already speaks for the lines after it.
TEST(DocumentCheckFrame, V6CarriesWhatFitsBehindItsHeaders) {
    // 16 sections of 27 bytes take 432 of 457; the 17th is cut inside its header.
    EXPECT_EQ(Messages(ManyLines(18, "A", true)),
              std::vector<std::string>{"params.contents[16]: the frame has room for 0 of this line's 1 text byte (its "
                                       "sections share 457 bytes); the lines after it do not reach the screen"});
}

// The budget counts 20 bytes for every line of the document before any text, plus 1, and then adds
// the texts in order. The third text brings it to 491. The frame still has room, as two sections
// of 226 bytes leave 487 - 452 = 35, so the line is sent without its text and not dropped.
TEST(DocumentCheckFrame, TextBudgetRunsOutAtTheLineThatSpendsIt) {
    // 20 x 3 + 1 = 61, then 200 + 200 = 461, then 30 more passes 486.
    const std::string doc = ManyLines(3, std::string(200, 'x'), false);
    // Swaps the last run of 200 letters for one of 30. The search finds the start of the third
    // text exactly, because each run is 200 long and ends at a quote. With 25 letters or fewer the
    // sum would stay within 486.
    const std::string third = doc.substr(0, doc.rfind(std::string(200, 'x'))) + std::string(30, 'x') +
                              doc.substr(doc.rfind(std::string(200, 'x')) + 200);
    const std::vector<std::string> m = Messages(third);
    // Guards the call of front below, which is undefined on an empty vector.
    ASSERT_FALSE(m.empty());
    // Only the first remark is compared, so this test pins which line spends the budget and leaves
    // open whether others follow.
    EXPECT_EQ(m.front(),
              "params.contents[2]: the frame's text budget (20 bytes a line and the text, 486 in all) runs "
              "out here; the plugin sends this line without text");
}

// The document of ManyLines with the last line's text replaced.
std::string WithLastText(const std::string& doc, const std::string& was, const std::string& text) {
    // The text to replace must occur in the document, and its last occurrence must be the last
    // line's text. A long run of one letter is such a text; a single "A" is not, since the key
    // textArea behind the text contains it too.
    const size_t at = doc.rfind(was);
    // The new text is put in as it stands, so it must need no JSON escapes. The areas keep the
    // size chosen for the old text: a short one still sits on a 1024-column row.
    return doc.substr(0, at) + text + doc.substr(at + was.size());
}

TEST(DocumentCheckFrame, TheLinesPastTheBudgetAreCountedAsFarAsTheRoomCarriesThem) {
    // 25 x 20 + 1 = 501: the budget is spent before the first text. The empty
    // sections take 26 bytes each; the 19th finds fewer than 28 left.
    EXPECT_EQ(
        Messages(ManyLines(25, "A", false)),
        (std::vector<std::string>{"params.contents[0]: the frame's text budget (20 bytes a line and the text, 486 "
                                  "in all) runs out here; the plugin sends this line and the 17 after it without "
                                  "text",
                                  "params.contents[18]: the V5 frame has no room left for this line (its "
                                  "sections share 487 bytes); the plugin drops it and the 6 after it"}));
}

// Sits on the exact edge of the budget: 486 is still within it, and the single byte of the second
// text makes 487. The first section takes 26 + 445 = 471 bytes.
TEST(DocumentCheckFrame, ALineCutAtTheBudgetThatFindsNoRoomIsDropped) {
    // 20 x 2 + 1 + 445 = 486 holds the first text; the second passes the
    // budget, and its empty section finds 487 - 471 = 16 bytes, fewer than 28.
    const std::string x(445, 'x');
    // The line gets two remarks with the same path, the budget first and the room second. The
    // budget's wording changes with the outcome: it says the line is dropped, not that it is sent
    // without text.
    EXPECT_EQ(
        Messages(WithLastText(ManyLines(2, x, false), x, "y")),
        (std::vector<std::string>{"params.contents[1]: the frame's text budget (20 bytes a line and the text, 486 "
                                  "in all) runs out here, where the V5 frame has no room left for the line (its "
                                  "sections share 487 bytes); the plugin drops it",
                                  "params.contents[1]: the V5 frame has no room left for this line (its sections "
                                  "share 487 bytes); the plugin drops it"}));
}

// The same texts as in the V5 test before it, with the other frame. The 457 bytes less the 26 in
// front of the text leave 431 of the first line's 445, and the second line passes the budget as
// before, but its remark now speaks of the screen getting nothing rather than of a dropped line.
TEST(DocumentCheckFrame, AV6LineCutAtTheBudgetPastTheRoomDoesNotReachTheScreen) {
    // The first section (471 bytes) already passes the 457 the V6 frame carries.
    const std::string x(445, 'x');
    // The remarks come in the order of the lines here, so the cut in the first line precedes the
    // spent budget of the second.
    EXPECT_EQ(
        Messages(WithLastText(ManyLines(2, x, true), x, "y")),
        (std::vector<std::string>{"params.contents[0]: the frame has room for 431 of this line's 445 text bytes "
                                  "(its sections share 457 bytes); the lines after it do not reach the screen",
                                  "params.contents[1]: the frame's text budget (20 bytes a line and the text, 486 "
                                  "in all) runs out here, past the room of the frame's sections (they share 457 "
                                  "bytes); the screen gets none of this line"}));
}

// One line of 463 bytes stays within the text budget, 20 + 1 + 463 = 484, so only the limit of the
// section can cut it. The 461 bytes that remain and the 26 in front of them fill the V5 frame's
// 487 exactly.
TEST(DocumentCheckFrame, ASectionCarriesAtMost461TextBytes) {
    // The path ends in tagTexts and not at the line, because the remark is about the text's
    // length. It must be the only one: the shortened section fits, so neither the budget nor the
    // room of the frame is reported.
    EXPECT_EQ(Messages(ManyLines(1, std::string(463, 'x'), false)),
              std::vector<std::string>{"params.contents[0].triggerShow.tagTexts: the text is 463 bytes; a section "
                                       "carries at most 461, the plugin sends the first 461"});
}

}  // namespace
