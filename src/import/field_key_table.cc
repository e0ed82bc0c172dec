/*
 * Maps field keys to ids with ready decimal text; BuildFieldKeyTable fills the table, and Lookup
 * remembers each missing key as an entry with id 0.
 */
#include "import/field_key_table.h"

#include "base/number_text.h"
#include "db/result_table.h"

FieldKeyTable::FieldKeyTable() : ids_(100), unknown_lookups_(0) {}

FieldKeyTable::Entry FieldKeyTable::MakeEntry(int64_t id, bool catalogued) {
  char digits[kMaxDecimalLength];
  return Entry{id, std::string(digits, FormatDecimal(id, digits)), catalogued};
}

void FieldKeyTable::Store(std::string_view key, int64_t id) {
  // Also turns an entry that Lookup added into a catalogued one, whose later lookups are no longer
  // counted.
  ids_.insert_or_assign(std::string(key), MakeEntry(id, true));
}

FieldKeyTable::FieldId FieldKeyTable::Lookup(std::string_view key) {
  probe_.assign(key.data(), key.size());
  auto found = ids_.find(probe_);
  if (found == ids_.end()) found = ids_.emplace(probe_, MakeEntry(0, false)).first;
  const Entry& entry = found->second;
  // Repeats count too: three lookups of one absent key add 3 but create one entry.
  if (!entry.catalogued) ++unknown_lookups_;
  return FieldId{entry.id, entry.text};
}

void BuildFieldKeyTable(const ResultTable& rows, FieldKeyTable* table) {
  if (rows.ColumnCount() < 3) return;
  std::string key;
  for (int row = 0; row < rows.RowCount(); ++row) {
    const char* protocol = rows.Cell(row, 1);
    const char* field = rows.Cell(row, 2);
    key.assign(protocol != nullptr ? protocol : "");
    // The dot is added even beside a NULL part: protocol "TCP" with a NULL field gives "TCP.".
    key += '.';
    key += field != nullptr ? field : "";
    table->Store(key, LeadingInteger(rows.Cell(row, 0)));
  }
}
