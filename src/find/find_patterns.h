// Command f: finds the frequent itemsets or the association rules of a
// transaction file or a capture database and writes them as a result file
// that command s loads.
#ifndef VEXMOR_FIND_FIND_PATTERNS_H_
#define VEXMOR_FIND_FIND_PATTERNS_H_

#include "base/command_args.h"

namespace vexmor {

int FindPatterns(const CommandArgs& args);

}  // namespace vexmor

#endif  // VEXMOR_FIND_FIND_PATTERNS_H_
