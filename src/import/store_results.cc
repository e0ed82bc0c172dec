#include "import/store_results.h"

#include "base/number_text.h"
#include "import/itemset_import.h"
#include "import/rule_import.h"

bool SelectsItemsets(const char* format) { return LeadingInteger(format) == 1; }

int StoreResults(const CommandArgs& args) {
  return SelectsItemsets(args.Format()) ? ImportItemsets(args) : ImportRules(args);
}
