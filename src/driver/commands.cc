#include "driver/commands.h"

#include "capture/create_skeleton.h"
#include "capture/extract_transactions.h"
#include "find/find_patterns.h"
#include "import/store_results.h"
#include "measure/measure_records.h"
#include "view/write_page.h"

namespace vexmor {

namespace {

constexpr char kCaptureHelp[] = "SQLite db containing Draxley traffic transaction";
constexpr char kStoredResultsHelp[] = "SQLite database holding the results stored by 's'";

}  // namespace

// A new command is one more row, and its engine.
const CommandRow kCommands[] = {
    {"create",
     "create a file containing the skeleton of a Torvane database, i.e.\n"
     "it copies the Field_Type table from the Draxley database merging\n"
     "its value with the ones already present within the Torvane file;\n"
     "this is the case of merging several Draxley files within the\n"
     "same Torvane database",
     "merging the catalogue of '{in}' into '{out}'",
     {{Use::kInput, kCaptureRole, Count::kOne, "infile", kCaptureHelp},
      {Use::kOutput, kMiningRole, Count::kOne, "outfile",
       "SQLite database that will contain the result of the\n"
       "Torvane data mining process"}},
     CreateSkeleton},
    {"export",
     "extracts traffic records from Draxley database and it saves\n"
     "them in a file whose format is compatible with the apriori tool",
     "export",
     {{Use::kInput, kCaptureRole, Count::kOne, "infile", kCaptureHelp},
      {Use::kOutput, kTransactionRole, Count::kOne, "outfile",
       "text file will contain the records contained in the\n"
       "Draxley database formatted in a way compatible with\n"
       "the 'apriori' tool"}},
     ExtractTransactions},
    {"store",
     "stores the output of the 'apriori' tool within the Torvane\n"
     "database",
     "import of '{in}'",
     {{Use::kInput, kResultRole, Count::kOne, "infile",
       "text file which is the output of the 'apriori' tool"},
      {Use::kOutput, kMiningRole, Count::kOne, "outfile",
       "SQLite database that will contain the result of the\n"
       "Torvane data mining process (i.e. the output of the\n"
       "'apriori' tool)"},
      {Use::kParameter, 0, Count::kOne, "format",
       "'0' (default) in case 'apriori' extracted association\n"
       "    rules\n"
       "'1' in case 'apriori' extracted frequent itemsets"}},
     StoreResults},
    {"find",
     "finds the frequent itemsets or the association rules of a\n"
     "transaction file or a Draxley database itself and writes them\n"
     "as a file that 's' stores",
     "finding",
     {{Use::kInput, kTransactionRole | kCaptureRole, Count::kOne, "infile",
       "transaction file (as 'e' writes it) or SQLite db\n"
       "containing Draxley traffic transaction"},
      {Use::kOutput, kResultRole, Count::kOne, "outfile",
       "text file that will contain the rules or itemsets"},
      {Use::kParameter, 0, Count::kOne, "format",
       "'0' (default) for association rules, '1' for\n"
       "frequent itemsets"},
      {Use::kOptions, 0, Count::kOne, "options",
       "-s# minimum support in percent (default 10;\n"
       "    negative: a number of transactions)\n"
       "-c# minimum confidence in percent (default 80)\n"
       "-m# -n# minimum and maximum items per set or rule\n"
       "-o  a rule's own support in place of its body's\n"
       "-r# only rules that improve the confidence of every\n"
       "    rule with a smaller body (by at least # percent)\n"
       "-tc -tm closed or maximal itemsets only\n"
       "-j# threads (default: every core)"}},
     FindPatterns},
    {"measure",
     "measures every rule and itemset of the Torvane database against\n"
     "the Draxley database: exact counts, support, confidence, lift,\n"
     "leverage and conviction, and the transactions behind each",
     "measuring",
     {{Use::kInput, kCaptureRole, Count::kOne, "infile", kCaptureHelp},
      {Use::kOutput, kMiningRole, Count::kOne, "outfile", kStoredResultsHelp},
      {Use::kParameter, 0, Count::kOne, "format",
       "the number of transactions kept as examples of each\n"
       "rule and itemset (default 10, 0 for none)"}},
     MeasureRecords},
    {"view",
     "writes one web page of the Torvane database's rules and\n"
     "itemsets: plots, the top records with their items and\n"
     "example transactions, filters; it opens from disk",
     "writing the page",
     {{Use::kInput, kMiningRole, Count::kOne, "infile", kStoredResultsHelp},
      {Use::kOutput, kPageRole, Count::kOne, "outfile", "the page (HTML), replaced once complete"},
      {Use::kParameter, 0, Count::kOne, "format",
       "the number of top records in its tables\n"
       "(default 1000)"}},
     WritePage},
};

const size_t kCommandCount = sizeof kCommands / sizeof kCommands[0];

const CommandRow* CommandFor(char letter) {
  const char lower =
      letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
  for (const CommandRow& row : kCommands)
    if (row.letter() == lower) return &row;
  return nullptr;
}

}  // namespace vexmor
