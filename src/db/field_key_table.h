// The mining catalogue in memory: field key "<Protocol>.<Field>" (each name
// as the transaction file writes it) to the id of its Field_Type row,
// looked up once per item of the results. It holds the catalogue only, so
// its size never depends on what the result file holds.
#ifndef VEXMOR_DB_FIELD_KEY_TABLE_H_
#define VEXMOR_DB_FIELD_KEY_TABLE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vexmor {

class FieldKeyTable {
 public:
  FieldKeyTable();

  // Stores `id` under `key`, replacing an earlier id for the same key.
  void Store(std::string_view key, int64_t id);

  // Stores a row of the catalogue (see ReadCatalogue; null names read as
  // empty text), keyed as the transaction file writes it (MakeFieldKey):
  // when two rows share a key, the later row's id wins.
  void Add(int64_t id, const char* protocol, const char* field);

  // A field id, with its decimal text kept so that the staging rows of
  // millions of items copy it instead of formatting it again.
  struct FieldId {
    int64_t id;
    std::string_view text;
  };

  // The id stored for `key`; a key that is not in the table yields 0 and is
  // counted in unknown_lookups(). Allocates only for a key longer than any
  // looked up before. The text stays valid as long as the table.
  FieldId Lookup(std::string_view key);

  // Calls visit(key, id) for every key of the table.
  template <typename Visit>
  void ForEach(const Visit& visit) const {
    for (const auto& [key, entry] : ids_) visit(std::string_view(key), entry.id);
  }

  size_t size() const { return ids_.size(); }
  int64_t unknown_lookups() const { return unknown_lookups_; }

 private:
  struct Entry {
    int64_t id;
    std::string text;  // id in decimal
  };
  std::unordered_map<std::string, Entry> ids_;
  std::string probe_;  // reused key buffer for lookups
  int64_t unknown_lookups_;
};

}  // namespace vexmor

#endif  // VEXMOR_DB_FIELD_KEY_TABLE_H_
