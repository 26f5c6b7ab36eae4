// Standard output that tells when it could not be written.
//
// A tool's results go to std::cout. A write that fails (a full disk,
// > /dev/full, a reader gone) would otherwise go unnoticed: the stream's
// buffer throws the lines away and the reason with them. Taken over here,
// std::cout writes to file descriptor 1 through a buffer that keeps the
// reason of the first failed write; at the end the tool says it on standard
// error and exits with kExitOutput. A reader that has gone (a closed pipe)
// ends the tool at once and quietly, by SIGPIPE, as it ends any program that
// keeps the signal's default.
#ifndef TOOLS_CLI_STANDARD_OUTPUT_H
#define TOOLS_CLI_STANDARD_OUTPUT_H

#include <string>

namespace cli {

// The exit status of a tool that could not write its results.
constexpr int kExitOutput = 7;
// The exit status of a tool that finds no font to draw with.
constexpr int kExitFont = 8;

// From now on std::cout writes through the checked buffer. Writes from
// several threads must take turns, as they must with any std::ostream.
void CheckStandardOutput();

// Flushes std::cout. When a write to standard output failed, says so on
// standard error ("TOOL: cannot write to standard output: REASON") and
// returns kExitOutput; otherwise status.
int FinishStandardOutput(const std::string& tool, int status);

}  // namespace cli

#endif
