#include "report_lines.h"

#include <unistd.h>

#include <iostream>

#include "colour_choice.h"

namespace ledctl {
namespace {

// Takes every line and writes none.
std::ostream& Nowhere() {
    static std::ostream nowhere(nullptr);
    return nowhere;
}

}  // namespace

std::ostream& ProblemLines(const CtlOptions& o) { return o.json ? std::cerr : std::cout; }

std::ostream& ReportLines(const CtlOptions& o) { return o.quiet ? Nowhere() : ProblemLines(o); }

std::ostream& LinesFor(const CtlOptions& o, bool wrong) { return wrong ? ProblemLines(o) : ReportLines(o); }

bool ColouredLines(const CtlOptions& o) { return cli::UseColour(o.color, o.json ? STDERR_FILENO : STDOUT_FILENO); }

}  // namespace ledctl
