/*
 * Holds the command table as constant data, and the lookup by letter with which RunCommandLine
 * picks a row. That row drives the rest of the run: ReadArguments splits the command line by its
 * argument entries, MakeOutput prepares an output by the role of its kOutput entry, and RunCommand
 * calls its engine. The order of the entries matters, because ReadArguments hands out arguments in
 * that order. The output roles of packets and xport match no branch in MakeOutput. In the 'd' row
 * two inputs and an output make three required arguments, so 'd a b' ends with that row's own
 * message.
 */
#include "driver/commands.h"

#include "capture/create_skeleton.h"
#include "capture/extract_transactions.h"
#include "change/compare_captures.h"
#include "convert/export_database.h"
#include "find/find_patterns.h"
#include "import/store_results.h"
#include "measure/measure_records.h"
#include "traffic/build_capture.h"
#include "view/write_page.h"

namespace vexmor {

namespace {

// Shared by the infile entries of create, export and measure, so an edit here changes the usage
// text of all three. It is a single line and so has no '\n', which ends each help line but the
// last.
constexpr char kCaptureHelp[] = "SQLite db containing Draxley traffic transaction";
// Describes the same database from two sides: it is the outfile of measure, which updates it, and
// the infile of view, which reads it, so the wording has to fit both. The 's' is the letter of the
// store row and must follow that row's name if its first letter changes.
constexpr char kStoredResultsHelp[] = "SQLite database holding the results stored by 's'";

}  // namespace

// A new command is one more row, and its engine.
const CommandRow kCommands[] = {
    {"packets",
     "reads packets (or a Zeek connection log) and writes the flows\n"
     "they make as a Draxley database: a new file, or the flows\n"
     "added after those of an existing one",
     "reading {in}",
     {{Use::kInput, kTrafficRole, Count::kOne, "infile",
       "pcap or pcapng file, Zeek conn.log (tab-separated or\n"
       "JSON lines), or '-' for standard input"},
      {Use::kOutput, kCaptureRole, Count::kOne, "outfile", "SQLite db that will contain the flows"},
      {Use::kOptions, 0, Count::kOne, "options",
       "-t# -u# idle timeouts in seconds of TCP flows\n"
       "    (default 300) and of the others (default 60)\n"
       "-a# active timeout in seconds (default 1800);\n"
       "    0 for none\n"
       "-f <expression> only the packets that the tcpdump\n"
       "    filter expression selects"}},
     BuildCapture},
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
       "-R file  where each item may appear (body, head,\n"
       "    both or neither; apriori's appearance file)\n"
       "-X f,... leave these fields out (e.g. IP.src,IP.dst)\n"
       "-j# threads (default: every core)"}},
     FindPatterns},
    {"difference",
     "compares a baseline with an incident: every itemset or rule\n"
     "that reaches the support in either, counted exactly in both,\n"
     "tested (Fisher's exact test, Holm's adjustment) and labelled\n"
     "new, grew, shrank, vanished or stable; stored in the Torvane\n"
     "database, the top 10 printed",
     "comparing",
     {{Use::kInput, kCaptureRole | kTransactionRole, Count::kTwo, "infile",
       "baseline, then incident: SQLite dbs containing\n"
       "Draxley traffic transaction or transaction files\n"
       "(the same db twice with -b and -i)"},
      {Use::kOutput, kMiningRole, Count::kOne, "outfile",
       "SQLite database that will contain the changes"},
      {Use::kParameter, 0, Count::kOne, "format",
       "'1' (default) for frequent itemsets, '0' for\n"
       "association rules"},
      {Use::kOptions, 0, Count::kOne, "options",
       "-s# -c# -m# -n# -tc -tm -R file -X f,... -j# as\n"
       "    for 'f' (-s default 1)\n"
       "-g# growth ratio of a change (default 2)\n"
       "-q# family-wise error level (default 0.05)\n"
       "-b<from>,<to> -i<from>,<to> the baseline's and the\n"
       "    incident's window of first-packet times,\n"
       "    [from, to), in seconds since 1970 or UTC\n"
       "    dates 2027-01-03T10:15:00"}},
     CompareCaptures,
     "d needs a baseline, an incident and a mining database"},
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
    {"xport",
     "writes any database of the tool (any SQLite 2 file) in a format\n"
     "that today's tools read: the same tables, rows, indexes and\n"
     "views, numbers typed, texts kept byte for byte",
     "the export",
     {{Use::kInput, kCaptureRole | kMiningRole, Count::kOne, "infile",
       "the Draxley or Torvane SQLite database"},
      {Use::kOutput, kSqlite3Role | kFolderRole, Count::kOne, "outfile",
       "the SQLite 3 file, or the folder of CSV files (one\n"
       "per table and view), replaced once complete"},
      {Use::kParameter, 0, Count::kOne, "format", "'sqlite3' (default) or 'csv'"}},
     ExportDatabase},
};

// Counted here because the header declares kCommands without a bound, so sizeof works only where
// the initializer is visible. Adding or removing a row updates the count by itself; with the
// present table it is 9. The header's extern declarations must stay included above: a const at
// namespace scope would otherwise be local to this file and other files could not link to it.
const size_t kCommandCount = sizeof kCommands / sizeof kCommands[0];

// Looks at one byte, so the rest of the command word is never checked: "find", "f" and "fetch" all
// reach the find row. Each row's name therefore needs a first letter of its own. That is why the
// SQLite 3 and CSV export is named "xport": as a second name starting with 'e' it would be hidden
// behind the export row, which comes first in the table.
const CommandRow* CommandFor(char letter) {
  // Folds only ASCII capitals: 'F' is 70, and 70 - 65 + 97 gives 102, which is 'f'. Other bytes
  // pass unchanged, whatever the locale, and a negative char is fine here, while std::tolower
  // would need it converted to unsigned char first. The row's own letter is not folded, so names
  // in the table must start in lower case; a row named "Find" would never match.
  const char lower =
      letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
  // The loop variable has to be a reference: the address returned is that of the table's own
  // element, which lives as long as the process, while a copy would be gone on return. The first
  // match wins.
  for (const CommandRow& row : kCommands)
    if (row.letter() == lower) return &row;
  // Reached for a byte that starts no row's name, such as '7', '-' or the terminating zero of an
  // empty command word. RunCommandLine then prints its "not supported" message and returns
  // kExitUsage.
  return nullptr;
}

}  // namespace vexmor
