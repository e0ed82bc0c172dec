// Command s: loads apriori's output into the mining database.
#ifndef VEXMOR_IMPORT_STORE_RESULTS_H_
#define VEXMOR_IMPORT_STORE_RESULTS_H_

#include "base/status.h"
#include "db/command_run.h"

namespace vexmor {

// Loads the result file (the input) into the mining database (the output)
// as itemsets or rules, as the format argument says.
Status StoreResults(CommandRun* run);

// True when the format argument selects frequent itemsets: its leading
// decimal integer is 1. Anything else, a missing argument included, selects
// association rules.
bool SelectsItemsets(const char* format);

}  // namespace vexmor

#endif  // VEXMOR_IMPORT_STORE_RESULTS_H_
