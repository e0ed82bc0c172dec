#include "driver/usage.h"

#include <cerrno>
#include <cstdio>

#include "base/log.h"

namespace vexmor {

const char kUsageText[] =
    "\n"
    "Usage:\n"
    "  vexmor <cmd> <infile> <outfile> [<format>] [<options>]\n"
    "\n"
    "Where:\n"
    " - cmd: p - reads packets (or a Zeek connection log) and writes the flows\n"
    "            they make as a Draxley database: a new file, or the flows\n"
    "            added after those of an existing one\n"
    "\n"
    "            - infile:  pcap or pcapng file, Zeek conn.log (tab-separated or\n"
    "                       JSON lines), or '-' for standard input\n"
    "            - outfile: SQLite db that will contain the flows\n"
    "            - options: -t# -u# idle timeouts in seconds of TCP flows\n"
    "                           (default 300) and of the others (default 60)\n"
    "                       -a# active timeout in seconds (default 1800);\n"
    "                           0 for none\n"
    "                       -f <expression> only the packets that the tcpdump\n"
    "                           filter expression selects\n"
    "\n"
    "        c - create a file containing the skeleton of a Torvane database, i.e.\n"
    "            it copies the Field_Type table from the Draxley database merging\n"
    "            its value with the ones already present within the Torvane file;\n"
    "            this is the case of merging several Draxley files within the\n"
    "            same Torvane database\n"
    "\n"
    "            - infile:  SQLite db containing Draxley traffic transaction\n"
    "            - outfile: SQLite database that will contain the result of the\n"
    "                       Torvane data mining process\n"
    "\n"
    "        e - extracts traffic records from Draxley database and it saves\n"
    "            them in a file whose format is compatible with the apriori tool\n"
    "\n"
    "            - infile:  SQLite db containing Draxley traffic transaction\n"
    "            - outfile: text file will contain the records contained in the\n"
    "                       Draxley database formatted in a way compatible with\n"
    "                       the 'apriori' tool\n"
    "\n"
    "        s - stores the output of the 'apriori' tool within the Torvane\n"
    "            database\n"
    "\n"
    "            - infile:  text file which is the output of the 'apriori' tool\n"
    "            - outfile: SQLite database that will contain the result of the\n"
    "                       Torvane data mining process (i.e. the output of the\n"
    "                       'apriori' tool)\n"
    "            - format:  '0' (default) in case 'apriori' extracted association\n"
    "                           rules\n"
    "                       '1' in case 'apriori' extracted frequent itemsets\n"
    "\n"
    "        f - finds the frequent itemsets or the association rules of a\n"
    "            transaction file or a Draxley database itself and writes them\n"
    "            as a file that 's' stores\n"
    "\n"
    "            - infile:  transaction file (as 'e' writes it) or SQLite db\n"
    "                       containing Draxley traffic transaction\n"
    "            - outfile: text file that will contain the rules or itemsets\n"
    "            - format:  '0' (default) for association rules, '1' for\n"
    "                       frequent itemsets\n"
    "            - options: -s# minimum support in percent (default 10;\n"
    "                           negative: a number of transactions)\n"
    "                       -c# minimum confidence in percent (default 80)\n"
    "                       -m# -n# minimum and maximum items per set or rule\n"
    "                       -o  a rule's own support in place of its body's\n"
    "                       -r# only rules that improve the confidence of every\n"
    "                           rule with a smaller body (by at least # percent)\n"
    "                       -tc -tm closed or maximal itemsets only\n"
    "                       -j# threads (default: every core)\n"
    "\n"
    "        m - measures every rule and itemset of the Torvane database against\n"
    "            the Draxley database: exact counts, support, confidence, lift,\n"
    "            leverage and conviction, and the transactions behind each\n"
    "\n"
    "            - infile:  SQLite db containing Draxley traffic transaction\n"
    "            - outfile: SQLite database holding the results stored by 's'\n"
    "            - format:  the number of transactions kept as examples of each\n"
    "                       rule and itemset (default 10, 0 for none)\n"
    "\n"
    "        v - writes one web page of the Torvane database's rules and\n"
    "            itemsets: plots, the top records with their items and\n"
    "            example transactions, filters; it opens from disk\n"
    "\n"
    "            - infile:  SQLite database holding the results stored by 's'\n"
    "            - outfile: the page (HTML), replaced once complete\n"
    "            - format:  the number of top records in its tables\n"
    "                       (default 1000)\n"
    "\n";

namespace {

// Writes `text` to standard output; false, reported, when it cannot take it.
bool PrintAnswer(const char* text) {
  if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return true;
  LogSystemError(errno, "can't write to file descriptor %d", fileno(stdout));
  return false;
}

}  // namespace

bool PrintUsage() { return PrintAnswer(kUsageText); }

bool PrintVersion() { return PrintAnswer("vexmor " VEXMOR_VERSION "\n"); }

}  // namespace vexmor
