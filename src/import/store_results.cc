#include "import/store_results.h"

#include "base/number_text.h"
#include "db/result_views.h"
#include "db/staging_file.h"
#include "import/result_import.h"

namespace vexmor {

namespace {

// Tokens: the head item, "<-", the body items, then the figures, support
// first and confidence second. Body items go to Elements, the rule to Rules.
void WriteRule(const LineTokens& tokens, const LineFigures& figures, RecordRows* rows) {
  for (size_t i = 2; i < figures.first_token; ++i) rows->WriteElement(tokens[i]);
  const RecordRows::Item head = rows->Translate(tokens[0]);
  StagingFile* rules = rows->records();
  rules->Verbatim(rows->id());
  rules->Verbatim(head.field_id);
  rules->Text(head.value);
  rules->Text(figures.figure[0]);
  rules->Text(figures.figure[1]);
  rules->Integer(static_cast<int64_t>(figures.first_token) - 2);
  rules->EndRow();
}

// Tokens: the items, then the figures, support first. Items go to Items,
// the itemset to Itemsets.
void WriteItemset(const LineTokens& tokens, const LineFigures& figures, RecordRows* rows) {
  for (size_t i = 0; i < figures.first_token; ++i) rows->WriteElement(tokens[i]);
  StagingFile* itemsets = rows->records();
  itemsets->Verbatim(rows->id());
  itemsets->Text(figures.figure[0]);
  itemsets->Integer(static_cast<int64_t>(figures.first_token));
  itemsets->EndRow();
}

ImportFormat RuleFormat() {
  ImportFormat rules;
  rules.grammar = kRuleGrammar;
  rules.record_name = "a rule";
  rules.records = "rules";
  rules.other_records = "itemsets";
  rules.other_format = "1";
  rules.element_table = "Elements";
  rules.record_table = "Rules";
  rules.create_element_table = "CREATE TABLE Elements (Rule_ID, Field, Value);";
  // A rule has a head item besides its body: stored in the rule's own row.
  rules.create_record_table =
      "CREATE TABLE Rules (ID, Head, Value, Support, Confidence, Elements);";
  rules.create_view = kCreateRuleItemsView;
  rules.element_prefix = "elem";
  rules.record_prefix = "rul";
  // Rules name their staging paths in double quotes, itemsets in single
  // quotes: the engine reads either as the file name.
  rules.path_quote = '"';
  // Only the rule import announces the catalogue and the reading.
  rules.key_table_message = "Creating hash table...\n";
  rules.transform_message = "Transforming...\n";
  rules.copy_elements_message = "Copying elements...\n";
  rules.copy_records_message = "Copying rules...\n";
  rules.create_indexes[0] = "CREATE INDEX i1r ON Rules (ID,Head,Elements, Value);";
  rules.create_indexes[1] = "CREATE INDEX i1c ON Elements (Rule_ID,Field,Value);";
  rules.write_record = WriteRule;
  return rules;
}

ImportFormat ItemsetFormat() {
  ImportFormat itemsets;
  itemsets.grammar = kItemsetGrammar;
  itemsets.record_name = "an itemset";
  itemsets.records = "itemsets";
  itemsets.other_records = "rules";
  itemsets.other_format = "0";
  itemsets.element_table = "Items";
  itemsets.record_table = "Itemsets";
  itemsets.create_element_table = "CREATE TABLE Items (Itemset_ID, Field, Value);";
  // An itemset has one figure, its support, and no confidence.
  itemsets.create_record_table = "CREATE TABLE Itemsets (ID, Support, Elements);";
  itemsets.create_view = kCreateItemsetItemsView;
  itemsets.element_prefix = "itms";
  itemsets.record_prefix = "iset";
  itemsets.path_quote = '\'';
  // No status line for the catalogue or the reading (the fields stay null).
  itemsets.copy_elements_message = "Copying items...\n";
  itemsets.copy_records_message = "Copying itemsets...\n";
  itemsets.create_indexes[0] = "CREATE INDEX i1s ON Itemsets (ID, Elements);";
  itemsets.create_indexes[1] = "CREATE INDEX i1i ON Items (Itemset_ID, Field, Value);";
  itemsets.write_record = WriteItemset;
  return itemsets;
}

}  // namespace

bool SelectsItemsets(const char* format) { return LeadingInteger(format) == 1; }

int StoreResults(const CommandArgs& args) {
  return RunResultImport(args, SelectsItemsets(args.Format()) ? ItemsetFormat()
                                                              : RuleFormat());
}

}  // namespace vexmor
