// The records of a mining database as the page shows them: for rules and
// for itemsets, every record as a point of the plot and the top records,
// with their items and example transactions, for the table.
#ifndef VEXMOR_VIEW_PAGE_RECORDS_H_
#define VEXMOR_VIEW_PAGE_RECORDS_H_

#include <cstdint>
#include <string>
#include <unordered_map>

namespace vexmor {

class Database;
class InterruptWatch;
class OutputFile;
struct RecordKind;

// The catalogue's names of a field id; a missing name is null.
struct FieldNames {
  std::string protocol;
  std::string field;
  bool has_protocol;
  bool has_field;
};
using FieldCatalogue = std::unordered_map<int64_t, FieldNames>;

// Reads Field_Type into *catalogue. False, reported, when the database has
// no such table (it is not a mining database) or it cannot be read.
bool ReadFieldCatalogue(Database* database, const char* path, FieldCatalogue* catalogue);

// What was written of one kind of record, for the header and the report.
struct KindSummary {
  bool present = false;       // the database has the kind's table
  bool measured = false;      // and command m's measures of it
  int64_t stored = 0;         // rows of the kind's table
  int64_t shown = 0;          // records read for the plot
  int64_t transactions = -1;  // transactions measured, -1 when not measured
};

// Writes the page's data of rules and of itemsets.
class PageRecords {
 public:
  // `limit` is the number of top records the table holds.
  PageRecords(Database* database, const char* path, const FieldCatalogue* catalogue, int64_t limit,
              const InterruptWatch* watch);

  // Writes the kind's JSON value to `out` (null when the database has no
  // table of that kind) and fills *summary. False when a statement fails
  // (reported, naming the database) or an interrupt is requested (not
  // reported).
  bool WriteRules(OutputFile* out, KindSummary* summary);
  bool WriteItemsets(OutputFile* out, KindSummary* summary);

 private:
  bool Write(const RecordKind& kind, OutputFile* out, KindSummary* summary);

  Database* database_;
  const char* path_;
  const FieldCatalogue* catalogue_;
  int64_t limit_;
  const InterruptWatch* watch_;
};

}  // namespace vexmor

#endif  // VEXMOR_VIEW_PAGE_RECORDS_H_
