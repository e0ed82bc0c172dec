// Command v: one self-contained web page of a mining database's rules and
// itemsets (plots, the top records, their items and example transactions).
#ifndef VEXMOR_VIEW_WRITE_PAGE_H_
#define VEXMOR_VIEW_WRITE_PAGE_H_

#include "base/status.h"
#include "db/command_run.h"

namespace vexmor {

// vexmor v <mining database> <page> [<limit>]. Reads the mining database
// only; writes the page to a temporary file beside <page> and renames it
// over <page> once it is complete, so that a failed or interrupted run
// leaves an existing page as it was.
Status WritePage(CommandRun* run);

}  // namespace vexmor

#endif  // VEXMOR_VIEW_WRITE_PAGE_H_
