// Command f: finds the frequent itemsets or the association rules of a
// transaction file or a capture database and writes them as a result file
// that command s loads.
#ifndef VEXMOR_FIND_FIND_PATTERNS_H_
#define VEXMOR_FIND_FIND_PATTERNS_H_

#include "base/status.h"
#include "db/command_run.h"

namespace vexmor {

// Mines the input into the result file (the output, the run's replaced
// file), as the format and options say.
Status FindPatterns(CommandRun* run);

}  // namespace vexmor

#endif  // VEXMOR_FIND_FIND_PATTERNS_H_
