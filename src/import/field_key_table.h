// The mining catalogue in memory: field key "<Protocol>.<Field>" to the id
// of its Field_Type row, looked up once per item of the results.
#ifndef VEXMOR_IMPORT_FIELD_KEY_TABLE_H_
#define VEXMOR_IMPORT_FIELD_KEY_TABLE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

class ResultTable;

class FieldKeyTable {
 public:
  FieldKeyTable();

  // Stores `id` under `key`, replacing an earlier id for the same key.
  void Store(std::string_view key, int64_t id);

  // A field id, with its decimal text kept so that the staging rows of
  // millions of items copy it instead of formatting it again.
  struct FieldId {
    int64_t id;
    std::string_view text;
  };

  // The id stored for `key`. A key that is not in the table is added with
  // id 0 and yields 0; every lookup of a key that did not come from the
  // catalogue is counted in unknown_lookups(). Allocates only when a key is
  // added or longer than any key looked up before. The text stays valid as
  // long as the table.
  FieldId Lookup(std::string_view key);

  size_t size() const { return ids_.size(); }
  int64_t unknown_lookups() const { return unknown_lookups_; }

 private:
  struct Entry {
    int64_t id;
    std::string text;  // id in decimal
    bool catalogued;   // false for a key added by Lookup
  };
  static Entry MakeEntry(int64_t id, bool catalogued);
  std::unordered_map<std::string, Entry> ids_;
  std::string probe_;  // reused key buffer for lookups
  int64_t unknown_lookups_;
};

// Fills `table` from the rows of "SELECT * FROM Field_Type", by cell
// position: cell 0 the id, cell 1 the protocol, cell 2 the field (NULL parts
// read as empty text). When two rows share a key, the later row's id wins.
void BuildFieldKeyTable(const ResultTable& rows, FieldKeyTable* table);

#endif  // VEXMOR_IMPORT_FIELD_KEY_TABLE_H_
