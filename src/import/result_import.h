// The import of apriori's results that rules and itemsets share: read the
// result file line by line, translate every item's field key into its
// Field_Type id, stage the rows in two flat files and bulk-load them into
// two tables of the mining database, in one transaction.
#ifndef VEXMOR_IMPORT_RESULT_IMPORT_H_
#define VEXMOR_IMPORT_RESULT_IMPORT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "base/status.h"
#include "db/command_run.h"
#include "db/mining_schema.h"
#include "import/result_line.h"

namespace vexmor {

class FieldKeyTable;
class StagingFile;

// What a format writes the rows of one record through. "Elements" are the
// rows of the item table (one per item), "records" those of the table of
// rules or itemsets (one per line).
class RecordRows {
 public:
  RecordRows(FieldKeyTable* keys, StagingFile* elements, StagingFile* records);

  // The record number in decimal, for the record being written.
  void set_id(std::string_view id) { id_ = id; }
  std::string_view id() const { return id_; }

  // An item token's field id (in decimal) and value, the value decoded when
  // the transaction file marked it. Valid until the next call.
  struct Item {
    std::string_view field_id;
    std::string_view value;
  };
  Item Translate(std::string_view token);

  // The element row "<id>;<field id>;<value>" of one item token.
  void WriteElement(std::string_view token);

  StagingFile* records() { return records_; }

  // Values marked as encoded that do not decode; stored as they stand.
  int64_t malformed() const { return malformed_; }

 private:
  FieldKeyTable* keys_;
  StagingFile* elements_;
  StagingFile* records_;
  std::string_view id_;
  std::string decoded_;  // reused for every decoded value
  int64_t malformed_ = 0;
};

// What one import format brings to the shared sequence; each format sets
// every field by name (import/store_results.cc).
struct ImportFormat {
  RecordGrammar grammar{};                  // what a line of this format holds
  const char* record_name = nullptr;        // "a rule", "an itemset": for messages
  const char* records = nullptr;            // "rules", "itemsets"
  const char* other_records = nullptr;      // what the other format loads
  const char* other_format = nullptr;       // the format argument that loads those
  const RecordTables* tables = nullptr;     // where the records go (db/mining_schema.h)
  const MeasureTables* measures = nullptr;  // their measures, made stale by new records
  const char* element_prefix = nullptr;     // staging file name prefixes
  const char* record_prefix = nullptr;
  char path_quote = '\'';  // quotes the staging path in COPY
  // Status lines; null prints nothing. The first follows the reading of
  // the catalogue into the field key table.
  const char* key_table_message = nullptr;
  const char* transform_message = nullptr;
  const char* copy_elements_message = nullptr;
  const char* copy_records_message = nullptr;
  const char* dropped_measures_message = nullptr;  // when earlier measures were dropped
  // Writes the rows of one record: its items are the tokens before
  // figures.first_token.
  void (*write_record)(const LineTokens& tokens, const LineFigures& figures,
                       RecordRows* rows) = nullptr;
};

// Runs the whole import of the result file (the input) into the mining
// database (the output, the run's mining update). The import lands whole or
// not at all.
Status RunResultImport(CommandRun* run, const ImportFormat& format);

}  // namespace vexmor

#endif  // VEXMOR_IMPORT_RESULT_IMPORT_H_
