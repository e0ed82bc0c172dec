/*
 * Describes itemsets to the shared import: kItemsetFormat holds the names, SQL and messages, and
 * its WriteItemset turns one line's tokens into staging rows. ImportItemsets only passes it on to
 * RunResultImport.
 */
#include "import/itemset_import.h"

#include "db/result_views.h"
#include "db/staging_file.h"
#include "import/result_import.h"

namespace {

// Tokens: the items, then the figures, support first. Items go to Items,
// the itemset to Itemsets.
void WriteItemset(const LineTokens& tokens, const Figures& figures, RecordRows* rows) {
  // first_token is both where the items stop and how many there are: at 2, tokens 0 and 1 become
  // Items rows and Elements gets 2.
  for (size_t i = 0; i < figures.first_token; ++i) rows->WriteElement(tokens[i]);
  StagingFile* itemsets = rows->records();
  itemsets->Decimal(rows->id());
  itemsets->Text(figures.figure[0]);
  itemsets->Integer(static_cast<int64_t>(figures.first_token));
  itemsets->EndRow();
}

const ImportFormat kItemsetFormat = {
    kItemsetGrammar,
    "an itemset",
    "itemsets",
    "rules",
    "0",
    "Items",
    "Itemsets",
    "CREATE TABLE Items (Itemset_ID, Field, Value);",
    "CREATE TABLE Itemsets (ID, Support, Elements);",
    kCreateItemsetItemsView,
    "itms",
    "iset",
    '\'',
    nullptr,
    nullptr,
    "Copying items...\n",
    "Copying itemsets...\n",
    {"CREATE INDEX i1s ON Itemsets (ID, Elements);",
     "CREATE INDEX i1i ON Items (Itemset_ID, Field, Value);"},
    WriteItemset,
};

}  // namespace

int ImportItemsets(const CommandArgs& args) {
  return RunResultImport(args, kItemsetFormat);
}
