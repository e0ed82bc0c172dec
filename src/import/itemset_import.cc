#include "import/itemset_import.h"

#include "import/field_key_table.h"
#include "import/result_import.h"
#include "import/result_line.h"
#include "import/staging_file.h"

namespace {

// Tokens by position: the items, then the support. Items go to Items, the
// itemset to Itemsets.
void WriteItemset(const LineTokens& tokens, std::string_view id, FieldKeyTable* keys,
                  StagingFile* items, StagingFile* itemsets) {
  const size_t n = tokens.size();
  for (size_t i = 0; i + 1 < n; ++i) WriteItemRow(tokens[i], id, keys, items);
  itemsets->Decimal(id);
  itemsets->Text(CutSupport(tokens[n - 1], ')'));
  itemsets->Integer(static_cast<int64_t>(n) - 1);
  itemsets->EndRow();
}

const ImportFormat kItemsetFormat = {
    "an itemset",
    "Items",
    "Itemsets",
    "CREATE TABLE Items (Itemset_ID, Field, Value);",
    "CREATE TABLE Itemsets (ID, Support, Elements);",
    "itms",
    "iset",
    '\'',
    nullptr,
    nullptr,
    "Copying items...\n",
    "Copying itemsets...\n",
    {"CREATE INDEX i1s ON Itemsets (ID, Elements);",
     "CREATE INDEX i1i ON Items (Itemset_ID, Field, Value);"},
    1,
    WriteItemset,
};

}  // namespace

int ImportItemsets(const CommandArgs& args) {
  return RunResultImport(args, kItemsetFormat);
}
