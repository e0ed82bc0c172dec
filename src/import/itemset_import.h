// Frequent itemsets: "<item>... (<support>)".
#ifndef VEXMOR_IMPORT_ITEMSET_IMPORT_H_
#define VEXMOR_IMPORT_ITEMSET_IMPORT_H_

#include "base/command_args.h"

// Loads the itemsets of args.InFile() into the tables Itemsets and Items of
// the mining database args.OutFile(); returns the exit status.
int ImportItemsets(const CommandArgs& args);

#endif  // VEXMOR_IMPORT_ITEMSET_IMPORT_H_
