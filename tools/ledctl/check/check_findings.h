// What the plugin's core reports about a document (check_observer.h), as the
// check's diagnostics: each report worded for the author and put where the
// author wrote the key it concerns.
#ifndef LEDCTL_CHECK_FINDINGS_H
#define LEDCTL_CHECK_FINDINGS_H

#include "check_observer.h"
#include "findings.h"
#include "source_map.h"

namespace ledctl {

void WordReports(const Reports& reports, const SourceMap& map, Findings& found);

}  // namespace ledctl

#endif
