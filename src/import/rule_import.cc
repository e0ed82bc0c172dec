/*
 * Turns each rule line into one Rules row plus one Elements row per body item, by handing the
 * shared import a constant format whose callback writes those rows.
 */
#include "import/rule_import.h"

#include "db/result_views.h"
#include "db/staging_file.h"
#include "import/result_import.h"

namespace {

// Tokens: the head item, "<-", the body items, then
// the figures, support first and confidence second. Body items go to
// Elements, the rule to Rules.
void WriteRule(const LineTokens& tokens, const Figures& figures, RecordRows* rows) {
  for (size_t i = 2; i < figures.first_token; ++i) rows->WriteElement(tokens[i]);
  // Translated after the loop because an Item's views last only until the next call, which would
  // overwrite a decoded head value.
  const RecordRows::Item head = rows->Translate(tokens[0]);
  StagingFile* rules = rows->records();
  // Fields follow the column order of the CREATE TABLE Rules text below.
  rules->Decimal(rows->id());
  rules->Decimal(head.field_id);
  rules->Text(head.value);
  rules->Text(figures.figure[0]);
  rules->Text(figures.figure[1]);
  // Body size without head and arrow: "a <- b c (20, 80)" has first_token 4, so 2.
  rules->Integer(static_cast<int64_t>(figures.first_token) - 2);
  rules->EndRow();
}

const ImportFormat kRuleFormat = {
    kRuleGrammar,
    "a rule",
    "rules",
    "itemsets",
    "1",
    "Elements",
    "Rules",
    "CREATE TABLE Elements (Rule_ID, Field, Value);",
    "CREATE TABLE Rules (ID, Head, Value, Support, Confidence, Elements);",
    kCreateRuleItemsView,
    "elem",
    "rul",
    '"',
    "Creating hash table...\n",
    "Transforming...\n",
    "Copying elements...\n",
    "Copying rules...\n",
    {"CREATE INDEX i1r ON Rules (ID,Head,Elements, Value);",
     "CREATE INDEX i1c ON Elements (Rule_ID,Field,Value);"},
    WriteRule,
};

}  // namespace

int ImportRules(const CommandArgs& args) { return RunResultImport(args, kRuleFormat); }
