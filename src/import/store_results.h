// Command s: loads apriori's output into the mining database.
#ifndef VEXMOR_IMPORT_STORE_RESULTS_H_
#define VEXMOR_IMPORT_STORE_RESULTS_H_

#include "base/command_args.h"

namespace vexmor {

// Loads args.InFile() into args.OutFile() as itemsets or rules, as the
// format argument says; returns the exit status.
int StoreResults(const CommandArgs& args);

// True when the format argument selects frequent itemsets: its leading
// decimal integer is 1. Anything else, a missing argument included, selects
// association rules.
bool SelectsItemsets(const char* format);

}  // namespace vexmor

#endif  // VEXMOR_IMPORT_STORE_RESULTS_H_
