// The records of a mining database as the page shows them: for rules and
// for itemsets, every record as a point of the plot and the top records,
// with their items and example transactions, for the table.
#ifndef VEXMOR_VIEW_PAGE_RECORDS_H_
#define VEXMOR_VIEW_PAGE_RECORDS_H_

#include <cstdint>

#include "db/field_catalogue.h"

namespace vexmor {

class Database;
class InterruptWatch;
class JsonWriter;
struct RecordKind;

// What was written of one kind of record, for the header and the report.
struct KindSummary {
  bool present = false;       // the database has the kind's table
  bool measured = false;      // and command m's measures of it
  int64_t stored = 0;         // rows of the kind's table
  int64_t shown = 0;          // records read for the plot
  int64_t transactions = -1;  // transactions measured, -1 when not measured
};

// Writes an item as {"protocol", "field", "value"}: the names of `field`
// (a field id) in `catalogue`, null where it lacks one, and `value` (null
// for SQL NULL).
void WriteItem(const FieldCatalogue& catalogue, const char* field, const char* value,
               JsonWriter* json);

// Writes the page's data of rules and of itemsets.
class PageRecords {
 public:
  // `limit` is the number of top records the table holds.
  PageRecords(Database* database, const char* path, const FieldCatalogue* catalogue, int64_t limit,
              const InterruptWatch* watch);

  // Writes the kind's JSON value (null when the database has no table of
  // that kind; see page.js for its keys) and fills *summary. False when a
  // statement fails (reported, naming the database) or an interrupt is
  // requested (not reported).
  bool WriteRules(JsonWriter* json, KindSummary* summary);
  bool WriteItemsets(JsonWriter* json, KindSummary* summary);

 private:
  bool Write(const RecordKind& kind, JsonWriter* json, KindSummary* summary);

  Database* database_;
  const char* path_;
  const FieldCatalogue* catalogue_;
  int64_t limit_;
  const InterruptWatch* watch_;
};

}  // namespace vexmor

#endif  // VEXMOR_VIEW_PAGE_RECORDS_H_
