// Text that ledctl prints but does not write itself — file names above all,
// also what a document or the plugin puts into a line — made safe for a
// terminal and for a reader of the lines: every character that would move
// the cursor, end the line, start an escape sequence or turn the text's
// direction is written as an escape instead.
//
//   "a\nb.json"        tab, line feed and carriage return as \t, \n, \r
//   "\x1b[2Jx.json"    other C0 controls, DEL and bytes that are not UTF-8 as \xNN
//   "\u202ex.json"     C1 controls and the bidirectional and line-separating
//                      format characters as \uNNNN
//
// Everything else, letters of any script included, stays as it is. A
// backslash is not doubled, so the escaping of escaped text changes nothing.
#ifndef LEDCTL_PRINTABLE_TEXT_H
#define LEDCTL_PRINTABLE_TEXT_H

#include <string>
#include <string_view>

namespace ledctl {

std::string Printable(const std::string& text);

// Printable's text appended to out; with keepLineFeeds a line feed stays a
// line feed (a text of several lines escaped line by line).
void AppendPrintable(std::string_view text, std::string& out, bool keepLineFeeds = false);

// A JSON string of Printable's text with its line feeds kept, appended to
// out with its quotes, in one pass: what JsonCpp writes for that text.
void AppendJsonPrintable(std::string_view text, std::string& out);

// A character Printable escapes: a C0 or C1 control, DEL, or a format
// character that reorders or breaks a line.
bool IsUnsafeCodePoint(long codePoint);

}  // namespace ledctl

#endif
