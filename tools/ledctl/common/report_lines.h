// Where a command's report lines go: standard output, or standard error
// with --json (the JSON objects then have standard output to themselves);
// with -q only the lines that tell what went wrong are written. And whether
// they are coloured (--color).
#ifndef LEDCTL_REPORT_LINES_H
#define LEDCTL_REPORT_LINES_H

#include <ostream>

#include "ledctl_options.h"

namespace ledctl {

// The stream of the lines that tell what went wrong (a refusal, an error, a
// send that failed): written whatever -q says.
std::ostream& ProblemLines(const CtlOptions& o);

// The stream of every other report line (a verdict that passes, a warning,
// a send shown, a summary): nothing with -q.
std::ostream& ReportLines(const CtlOptions& o);

// The stream for a line that is a problem or not, as wrong says.
std::ostream& LinesFor(const CtlOptions& o, bool wrong);

// Whether the report lines are coloured.
bool ColouredLines(const CtlOptions& o);

}  // namespace ledctl

#endif
