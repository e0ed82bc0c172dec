#include "import/rule_import.h"

#include "import/field_key_table.h"
#include "import/result_import.h"
#include "import/result_line.h"
#include "import/staging_file.h"

namespace {

// Tokens by position: head item, separator (not read), body items, support,
// confidence. Body items go to Elements, the rule to Rules.
void WriteRule(const LineTokens& tokens, std::string_view id, FieldKeyTable* keys,
               StagingFile* elements, StagingFile* rules) {
  const size_t n = tokens.size();
  for (size_t i = 2; i + 2 < n; ++i) WriteItemRow(tokens[i], id, keys, elements);
  const ItemToken head = SplitItemToken(tokens[0]);
  rules->Decimal(id);
  rules->Decimal(keys->Lookup(head.key).text);
  rules->Text(head.value);
  rules->Text(CutSupport(tokens[n - 2], ','));
  rules->Text(CutConfidence(tokens[n - 1]));
  rules->Integer(static_cast<int64_t>(n) - 4);
  rules->EndRow();
}

const ImportFormat kRuleFormat = {
    "a rule",
    "Elements",
    "Rules",
    "CREATE TABLE Elements (Rule_ID, Field, Value);",
    "CREATE TABLE Rules (ID, Head, Value, Support, Confidence, Elements);",
    "elem",
    "rul",
    '"',
    "Creating hash table...\n",
    "Transforming...\n",
    "Copying elements...\n",
    "Copying rules...\n",
    {"CREATE INDEX i1r ON Rules (ID,Head,Elements, Value);",
     "CREATE INDEX i1c ON Elements (Rule_ID,Field,Value);"},
    4,
    WriteRule,
};

}  // namespace

int ImportRules(const CommandArgs& args) { return RunResultImport(args, kRuleFormat); }
