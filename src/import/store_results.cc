#include "import/store_results.h"

#include "base/number_text.h"
#include "db/mining_schema.h"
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
  rules.tables = &kRuleRecordTables;
  rules.measures = &kRuleMeasureTables;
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
  rules.dropped_measures_message =
      "Dropped the measures of the earlier rules (command m measures them all again)\n";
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
  itemsets.tables = &kItemsetRecordTables;
  itemsets.measures = &kItemsetMeasureTables;
  itemsets.element_prefix = "itms";
  itemsets.record_prefix = "iset";
  itemsets.path_quote = '\'';
  // No status line for the catalogue or the reading (the fields stay null).
  itemsets.copy_elements_message = "Copying items...\n";
  itemsets.copy_records_message = "Copying itemsets...\n";
  itemsets.dropped_measures_message =
      "Dropped the measures of the earlier itemsets (command m measures them all again)\n";
  itemsets.write_record = WriteItemset;
  return itemsets;
}

}  // namespace

bool SelectsItemsets(const char* format) { return LeadingInteger(format) == 1; }

Status StoreResults(CommandRun* run) {
  return RunResultImport(run,
                         SelectsItemsets(run->args().Parameter()) ? ItemsetFormat() : RuleFormat());
}

}  // namespace vexmor
