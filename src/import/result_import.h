// The import of apriori's results that rules and itemsets share: read the
// result file line by line, translate every item's field key into its
// Field_Type id, stage the rows in two flat files and bulk-load them into
// two tables of the mining database, in one transaction.
#ifndef VEXMOR_IMPORT_RESULT_IMPORT_H_
#define VEXMOR_IMPORT_RESULT_IMPORT_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/command_args.h"

class FieldKeyTable;
class StagingFile;

using LineTokens = std::vector<std::string_view>;

// What one import format brings to the shared sequence. "Elements" are the
// rows of the item table (one per item), "records" those of the table of
// rules or itemsets (one per line).
struct ImportFormat {
  const char* record_name;            // "a rule", "an itemset": for messages
  const char* element_table;          // loaded from the element staging file
  const char* record_table;           // its ID column numbers the records
  const char* create_element_table;   // CREATE TABLE statements, run in order
  const char* create_record_table;
  const char* element_prefix;         // staging file name prefixes
  const char* record_prefix;
  char path_quote;                    // quotes the staging path in COPY
  const char* hash_message;           // status lines; null prints nothing
  const char* transform_message;
  const char* copy_elements_message;
  const char* copy_records_message;
  const char* create_indexes[2];      // run in order
  size_t min_tokens;                  // fewer tokens: not a record, skipped
  // Writes the rows of the record whose number is `id` (in decimal);
  // `tokens` holds at least min_tokens tokens.
  void (*write_record)(const LineTokens& tokens, std::string_view id, FieldKeyTable* keys,
                       StagingFile* elements, StagingFile* records);
};

// Runs the whole import of args.InFile() into args.OutFile() and returns the
// exit status. The import lands whole or not at all.
int RunResultImport(const CommandArgs& args, const ImportFormat& format);

// Writes the element row "<id>;<field id>;<value>" of one item token.
void WriteItemRow(std::string_view token, std::string_view id, FieldKeyTable* keys,
                  StagingFile* elements);

#endif  // VEXMOR_IMPORT_RESULT_IMPORT_H_
